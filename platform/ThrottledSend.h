// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace velkor::platform {

// Sends one request and returns the answer's body (empty after a failure).
using SendOnce = std::function<std::string()>;

// What to do after a throttle page before the next try: a pause, usually stoppable.
using ThrottleWait = std::function<void()>;

// Sends until the platform answers with something other than its throttle page, waiting
// after each throttle page; a stop request ends the repetition before the next send.
// Returns the last answer kept, or nothing when the stop came before the first send.
[[nodiscard]] std::optional<std::string> SendUntilNotThrottled(const SendOnce& send, const ThrottleWait& wait,
                                                               const std::stop_token& stop);

}  // namespace velkor::platform
