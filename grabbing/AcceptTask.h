// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "grabbing/TaskRecord.h"
#include "http/HttpResult.h"
#include "platform/FailureBackOff.h"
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
  // No answer came, so the task may be the user's or not: the connection closed or failed,
  // the time-out or the stop cut the request, a 307/308 asked to send it again, the
  // platform failed (500 and up) or sent an empty page. Never set beside won or refused.
  bool unknown = false;
  // Nothing at all came back, and not because of a stop or a redirect: the platform may
  // have forgotten the login.
  bool logInAgain = false;
  http::HttpResult exchange;  // the accept's exchange as the request engine saw it (without the body)
};

// Reads an accept answer (GBK).
[[nodiscard]] AcceptReply ReadAcceptReply(std::string_view body);

// Reads an accept exchange: the answer's markers, or an unknown outcome when no answer came.
[[nodiscard]] AcceptReply ReadAcceptExchange(http::HttpResult exchange);

// Claims a task: sends its accept request (a POST in the name of the buyer account for an
// address holding "pjie", else a GET) until the platform answers with something other
// than its throttle page, and reads the answer. The buyer account is read afresh for
// every request. An address that cannot go on a request line is not requested. A request
// the platform did not answer is never sent again; once sent, it may finish within the
// request engine's grace after a stop.
[[nodiscard]] AcceptReply AcceptTask(const platform::PlatformClient& platform, const TaskRecord& task,
                                     const std::function<std::string()>& takerAccount,
                                     const platform::ThrottleWait& wait, platform::FailureBackOff& backOff,
                                     const std::stop_token& stop);

}  // namespace velkor::grabbing
