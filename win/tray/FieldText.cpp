// SPDX-License-Identifier: MIT
#include "win/tray/FieldText.h"

namespace velkor::win {

std::wstring_view CutAtCharacter(std::wstring_view text, std::size_t most) {
  if (text.size() <= most) return text;
  std::size_t end = most;
  // A first half of a surrogate pair at the end would lose its second half: it goes too.
  const auto isHighSurrogate = [](wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
  if (end > 0 && isHighSurrogate(text[end - 1])) --end;
  return text.substr(0, end);
}

}  // namespace velkor::win
