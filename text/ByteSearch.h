// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

// Where a marker's bytes stand in a text, without regard to double-byte characters: the
// GBK primitives built on it decide whether a match begins a character.
namespace velkor::text {

// True when s holds an ASCII letter, the only bytes that case folding changes.
[[nodiscard]] bool HasAsciiLetter(std::string_view s);

// FindBytes with ASCII letters folded.
[[nodiscard]] std::size_t FindBytesFolded(std::string_view text, std::string_view marker, std::size_t at);

// The first byte index at or after `at` where marker's bytes stand, ASCII letters folded
// when fold is set; npos when there is none. Inline: every search of a page walk is one.
[[nodiscard]] inline std::size_t FindBytes(std::string_view text, std::string_view marker, std::size_t at, bool fold) {
  return fold ? FindBytesFolded(text, marker, at) : text.find(marker, at);
}

}  // namespace velkor::text
