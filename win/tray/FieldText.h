// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

namespace velkor::win {

// At most `most` UTF-16 units of `text`, cut between two characters: a surrogate pair
// that does not fit whole is left out whole.
[[nodiscard]] std::wstring_view CutAtCharacter(std::wstring_view text, std::size_t most);

// Fills a fixed text field of a shell record (N units with its NUL) with as much of
// `text` as fits, cut at a character.
template <std::size_t N>
void FillField(wchar_t (&field)[N], std::wstring_view text) {
  static_assert(N > 0);
  const std::wstring_view kept = CutAtCharacter(text, N - 1);
  kept.copy(field, kept.size());
  field[kept.size()] = L'\0';
}

}  // namespace velkor::win
