// SPDX-License-Identifier: MIT
#include "StrictGbk.h"

#include "text/Encoding.h"

namespace velkor::cli {
namespace {

// Whether the text is well-formed UTF-8: the replacement character text/ names for a
// byte that is not UTF-8 stands in the text only when it was typed.
bool IsUtf8(std::string_view utf8, std::string_view refused) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  return refused != kReplacement || utf8.find(kReplacement) != std::string_view::npos;
}

}  // namespace

StrictGbkResult ToGbkStrictly(std::string_view utf8) {
  StrictGbkResult result;
  // The file would cut the value at a NUL.
  if (utf8.find('\0') != std::string_view::npos) {
    result.refusedCharacter = std::string("\0", 1);
    return result;
  }
  if (std::optional<std::string> gbk = text::TryUtf8ToGbk(utf8)) {
    result.gbk = std::move(gbk);
    return result;
  }
  const std::string refused = text::FirstCharacterWithoutGbk(utf8).value_or(std::string());
  if (!IsUtf8(utf8, refused)) {
    result.invalidUtf8 = true;
  } else {
    result.refusedCharacter = refused;
  }
  return result;
}

}  // namespace velkor::cli
