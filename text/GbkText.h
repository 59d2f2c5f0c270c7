// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// Searching and cutting GBK byte strings the way the platform's pages are counted:
// positions are 1-based byte positions, -1 means "not found", and a double-byte
// character (a byte of 0x80 or more and the byte after it) is stepped over as one
// unit, so a match never begins on the second byte of a character.
namespace velkor::text {

inline constexpr int kNotFound = -1;

// First occurrence of marker that begins at or after position from (below 1 counts
// as 1). ignoreCase folds ASCII letters only. Characters are counted from the text's
// first byte, so a start inside a character never yields a match on its second byte.
[[nodiscard]] int find(std::string_view text, std::string_view marker, int from = 1, bool ignoreCase = false);

// Last occurrence of marker, stepping over double-byte characters from position 1.
[[nodiscard]] int findLast(std::string_view text, std::string_view marker);

// At most length bytes from position start; empty when start is outside the text or
// length is 0 or less.
[[nodiscard]] std::string mid(std::string_view text, int start, int length);

// find(text, marker) != -1, exact, from position 1.
[[nodiscard]] bool contains(std::string_view text, std::string_view marker);

}  // namespace velkor::text
