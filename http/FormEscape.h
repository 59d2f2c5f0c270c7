// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace velkor::http {

// Escapes a text for the login form: each byte is judged alone; "*,-./", digits, "@",
// ASCII letters and "_" stay, every other byte becomes %XX in upper case (a space is
// %20, never "+").
[[nodiscard]] std::string FormEscape(std::string_view text);

}  // namespace velkor::http
