// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace velkor::text {

// The reason behind an errno, in Chinese (UTF-8), for the messages the user reads. The
// system's own texts are English, or in whatever charset the locale has.
[[nodiscard]] std::string SystemErrorText(int errorCode);

}  // namespace velkor::text
