// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velkor::cli {

// What a UTF-8 text from the command line becomes in the settings file's GBK.
struct [[nodiscard]] StrictGbkResult {
  std::optional<std::string> gbk;  // the bytes, when every character survives the trip
  bool invalidUtf8 = false;        // the input is not UTF-8 at all
  std::string refusedCharacter;    // UTF-8: the first character GBK cannot hold (or not give back)
  // Neither set with no gbk: the system has no GBK converter.
};

// UTF-8 to GBK (text/'s strict conversion) without the "?" the window's conversion puts in place of a character GBK
// lacks: such a text is refused, and so is one whose GBK would read back as another text
// (a one-way mapping) or that holds a NUL, which the file would cut the value at.
[[nodiscard]] StrictGbkResult ToGbkStrictly(std::string_view utf8);

}  // namespace velkor::cli
