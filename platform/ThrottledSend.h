// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <stop_token>

#include "http/HttpResult.h"
#include "platform/FailureBackOff.h"

namespace velkor::platform {

// Sends one request and says how it went.
using SendOnce = std::function<http::HttpResult()>;

// What to do after a throttle page before the next try: a pause, usually stoppable.
using ThrottleWait = std::function<void()>;

// What a failure of the platform (no answer, a status of 500 and up) does to the repetition.
enum class AfterFailure {
  TryAgain,  // send again once the back-off allows it (a login, a list page)
  Return,    // return the failure: the request must not go out twice (an accept)
};

// Sends until the platform answers with something other than its throttle page, waiting
// after each throttle page; every request waits first for the back-off a failure of the
// platform left. A stop request ends the repetition before the next send. Returns the
// last result kept, or nothing when the stop came before anything was sent.
[[nodiscard]] std::optional<http::HttpResult> SendUntilNotThrottled(const SendOnce& send, const ThrottleWait& wait,
                                                                    FailureBackOff& backOff, AfterFailure afterFailure,
                                                                    const std::stop_token& stop);

}  // namespace velkor::platform
