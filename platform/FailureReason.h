// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "http/HttpResult.h"

namespace velkor::platform {

// Why the platform could not be reached, in a few words for the activity log (GBK):
// "连接被拒绝", "应答超时", "平台服务器错误（HTTP 502）", ...
[[nodiscard]] std::string FailureReason(const http::HttpResult& result);

}  // namespace velkor::platform
