// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace velkor::text {

// Removes ASCII spaces and ideographic spaces (GBK A1 A1) from both ends of a GBK text,
// stepping over double-byte characters so that the trail byte of one character and
// the lead byte of the next are never taken for a space.
[[nodiscard]] std::string TrimSpaces(std::string_view text);

}  // namespace velkor::text
