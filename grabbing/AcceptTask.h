// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "grabbing/TaskRecord.h"
#include "platform/PlatformClient.h"
#include "platform/ThrottledSend.h"

namespace velkor::grabbing {

// How far an accept got.
enum class AcceptSending {
  Stopped,         // a stop came before the first request: nothing was sent
  NotRequestable,  // the address would split or corrupt the request line: nothing was sent
  Answered,        // sent; the platform's answer (perhaps none) is below
};

// What the platform said to an accept request.
struct AcceptReply {
  AcceptSending sending = AcceptSending::Stopped;
  std::string body;      // the last answer kept; empty when none came (failure or time-out)
  bool won = false;      // "任务已经成功领取": the task is now the user's
  bool refused = false;  // "您的等级积分小于": the platform refuses the user
  std::string refusal;   // the platform's message text, between "alert('" and "')"
};

// Reads an accept answer (GBK).
[[nodiscard]] AcceptReply ReadAcceptReply(std::string_view body);

// Claims a task: sends its accept request (a POST in the name of the buyer account for an
// address holding "pjie", else a GET) until the platform answers with something other
// than its throttle page, and reads the answer. The buyer account is read afresh for
// every request. An address that cannot go on a request line is not requested.
[[nodiscard]] AcceptReply AcceptTask(const platform::PlatformClient& platform, const TaskRecord& task,
                                     const std::function<std::string()>& takerAccount,
                                     const platform::ThrottleWait& wait, const std::stop_token& stop);

}  // namespace velkor::grabbing
