// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// What a one-line box keeps of a pasted text (UTF-8 in and out): no line break may reach
// the settings file. A line break is CR, LF, CR LF, NEL, U+2028 or U+2029.
namespace velkor::settings {

// Each run of line breaks inside the text becomes one space; line breaks at the start or
// the end (a copied line often brings its own) are dropped.
[[nodiscard]] std::string OneLineText(std::string_view utf8);

// For the publisher blacklist: a run of line breaks inside the text becomes the comma at
// which the blacklist splits its names, so a pasted column of names stays a list.
[[nodiscard]] std::string OneLineBlacklist(std::string_view utf8);

}  // namespace velkor::settings
