// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "grabbing/TaskRecord.h"

namespace velkor::grabbing {

// How the activity log names a task (GBK): "姓名：" publisher " 订单号：" order
// " 单保金额：" deposit " 发布时间：" time " 发布状态：" status.
[[nodiscard]] std::string TaskLine(const TaskRecord& task);

// The accepted-task list's line for a won task, ending in CR LF.
[[nodiscard]] std::string AcceptedLine(const TaskRecord& task);

}  // namespace velkor::grabbing
