// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace velkor::text {

// A page the platform sends in UTF-8, as GBK text: characters GBK cannot hold and
// bytes that are not UTF-8 become "?"; the text ends at the first NUL character.
[[nodiscard]] std::string Utf8ToLocalText(std::string_view bytes);

}  // namespace velkor::text
