// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <map>
#include <string_view>

namespace velkor::text {

// Tells which bytes of a GBK text begin a character, the characters being counted from
// the text's first byte (a byte of 0x80 or more takes the byte after it along). Any run
// of questions about one text costs time linear in its length: a short look back answers
// the usual case, and a long stretch of high bytes is measured once and remembered.
class CharacterStarts {
 public:
  explicit CharacterStarts(std::string_view text) : m_text(text) {}

  // Whether byte index `index` (0-based, at most the text's size) begins a character.
  [[nodiscard]] bool IsStart(std::size_t index);

 private:
  std::string_view m_text;
  // The long runs of high bytes measured so far: first byte -> one past the last.
  std::map<std::size_t, std::size_t> m_longRuns;
};

}  // namespace velkor::text
