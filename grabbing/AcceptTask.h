// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "grabbing/TaskRecord.h"
#include "http/HttpResult.h"
#include "platform/PlatformClient.h"

namespace velkor::grabbing {

// How far an accept got.
enum class AcceptSending {
  Stopped,         // a stop came before the request: nothing was sent
  NotRequestable,  // the address would split or corrupt the request line: nothing was sent
  NeverLeft,       // the connection could not be made: nothing reached the platform
  Answered,        // sent; what came back (perhaps nothing) is below
};

// What the platform said to an accept request.
struct AcceptReply {
  AcceptSending sending = AcceptSending::Stopped;
  std::string body;      // the answer's page; empty when none came
  bool won = false;      // "任务已经成功领取": the task is now the user's
  bool refused = false;  // "您的等级积分小于": the platform refuses the user
  std::string refusal;   // the platform's message text, between "alert('" and "')"
  // The request left and no page says what came of it: the connection closed or failed,
  // the time-out or the stop cut it, a 307/308 asked to send it again, the platform failed
  // or sent a page the accept does not take. The task may be the user's or not. Never set
  // beside won or refused, nor for a throttle answer, which the platform did not act on.
  bool unknown = false;
  // The platform asked to slow down (throttle page, 429, 503), or the connection failed
  // after the request was written: a later sighting of the task may ask once more.
  bool mayAskAgain = false;
  // Nothing at all came back, and not because of a stop, a throttle answer or a redirect:
  // the platform may have forgotten the login.
  bool logInAgain = false;
  std::string reason;         // why no page came (GBK), for a line; empty when one did
  http::HttpResult exchange;  // the accept's exchange as the request engine saw it (without the body)
};

// Reads an accept page (GBK) that the platform answered.
[[nodiscard]] AcceptReply ReadAcceptReply(std::string_view body);

// Reads an accept exchange as the platform client read it for its step.
[[nodiscard]] AcceptReply ReadAcceptAnswer(platform::StepAnswer answer);

// Claims a task: sends its accept request once (a POST in the name of the buyer account for
// an address holding "pjie", else a GET) and reads the answer. An address that cannot go on
// a request line is not requested. Whether the task is asked for again at a later sighting
// is the caller's choice (mayAskAgain); this never repeats it. Once sent, it may finish
// within the request engine's grace after a stop.
[[nodiscard]] AcceptReply AcceptTask(platform::PlatformClient& platform, const TaskRecord& task,
                                     const std::function<std::string()>& takerAccount,
                                     std::chrono::milliseconds throttlePause, const std::stop_token& stop);

}  // namespace velkor::grabbing
