// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velkor::grabbing {

// The names of the publisher blacklist (`Settings::publisherBlacklist`, GBK): split at "," and at the
// full-width "，", each name trimmed of ASCII and ideographic spaces, empty names
// dropped. Users type the list either way and with spaces after the commas.
[[nodiscard]] std::vector<std::string> BlacklistNames(std::string_view text);

}  // namespace velkor::grabbing
