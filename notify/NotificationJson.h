// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "notify/Notification.h"

namespace velkor::notify {

// The webhook's body: one UTF-8 JSON object, in this order,
//   {"event":…,"order":…,"publisher":…,"deposit":…,"published":…,"reaction_ms":…,"text":…}
// "event" names the kind; the task's fields only when the notification has a task,
// "reaction_ms" (a number) only when it has a reaction time. No white space.
[[nodiscard]] std::string ToJson(const Notification& notification);

// text as a JSON string, quotes included: " and \ escaped, control characters as \n, \t...
// or \u00XX, U+2028 and U+2029 as \u2028 and \u2029 (JavaScript receivers choke on them
// raw); invalid UTF-8 becomes U+FFFD.
[[nodiscard]] std::string JsonString(std::string_view text);

}  // namespace velkor::notify
