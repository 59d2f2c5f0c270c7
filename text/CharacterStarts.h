// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <map>
#include <string_view>
#include <utility>

namespace velkor::text {

// Tells which bytes of a GBK text begin a character, the characters being counted from
// the text's first byte (a byte of 0x80 or more takes the byte after it along). Any run
// of questions about one text costs time linear in its length: a short look back answers
// the usual case, and a long stretch of high bytes is measured once and remembered.
class CharacterStarts {
 public:
  explicit CharacterStarts(std::string_view text) : m_text(text) {}

  // Whether byte index `index` (0-based, at most the text's size) begins a character.
  // Inline for the usual answer: after a byte below 0x80 a character always begins.
  [[nodiscard]] bool IsStart(std::size_t index) {
    return index == 0 || static_cast<unsigned char>(m_text[index - 1]) < 0x80 || IsStartAfterHighByte(index);
  }

 private:
  [[nodiscard]] bool IsStartAfterHighByte(std::size_t index);

  std::string_view m_text;
  // The last run of high bytes measured (first byte, one past the last), and every very
  // long one: a run is measured once however many questions fall into it.
  std::pair<std::size_t, std::size_t> m_lastRun{0, 0};
  std::map<std::size_t, std::size_t> m_longRuns;
};

}  // namespace velkor::text
