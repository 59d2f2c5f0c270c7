// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "http/HttpResult.h"
#include "platform/Step.h"

namespace velkor::platform {

// How one answer reads for the step that asked for it.
enum class Reading {
  Expected,  // the page the step asked for (for a list page, also one without tasks)
  SlowDown,  // the throttle page, 429 or 503: the platform (or its front server) asks for fewer requests
  Failure,   // nothing the step can use: no answer, a status it does not take, a page it does not know
  Stopped,   // the stop came first, or cut the exchange: nothing to say about the platform
};

struct AnswerReading {
  Reading reading = Reading::Failure;
  std::string reason;  // why (GBK), for SlowDown and Failure: "登录应答无法识别（HTTP 404）", "应答超时", ...
};

// Reads an exchange for its step:
// - login: a 200 page holding "我的谷仓", "用户名错误" or "密码错误" (the loop decides on it);
// - clock: a 200 page holding a valid time;
// - list page and my-tasks page: any 200 page, an empty one too;
// - accept and payment confirmation: a 200 page that is not empty (the markers then say won,
//   refused or lost; an empty one says nothing, not even that the task is gone).
// The throttle page (on a 200), 429 and 503 ask to slow down on every step; any other status
// and any unrecognised page are failures with a reason.
[[nodiscard]] AnswerReading ReadAnswer(Step step, const http::HttpResult& result);

}  // namespace velkor::platform
