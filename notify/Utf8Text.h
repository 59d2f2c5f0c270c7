// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace velkor::notify {

// text as valid UTF-8: each byte that is not part of a valid sequence, and each NUL,
// becomes U+FFFD, so whatever the platform's page held can go into JSON, a mail or D-Bus.
[[nodiscard]] std::string ValidUtf8(std::string_view text);

}  // namespace velkor::notify
