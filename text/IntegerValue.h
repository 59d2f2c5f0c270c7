// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace velkor::text {

// The integer value of a text, as every number the user types and every deposit is
// read: full-width ASCII forms (0xA3 0xA1..) count as their ASCII characters and the
// ideographic space (0xA1 0xA1) as a space; leading white space is skipped, then an
// optional sign and decimal digits are read up to the first other byte. No digits
// gives 0; values beyond the int range saturate.
[[nodiscard]] int IntegerValue(std::string_view text);

}  // namespace velkor::text
