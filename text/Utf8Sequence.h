// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velkor::text {

// Length of the well-formed UTF-8 sequence at the start of s (no overlong forms, no
// surrogates, nothing above U+10FFFF); 0 when it is not one.
[[nodiscard]] std::size_t Utf8SequenceLength(std::string_view s);

// The code point of a well-formed sequence of that length at the start of s.
[[nodiscard]] char32_t DecodeUtf8Sequence(std::string_view s, std::size_t length);

// Appends the UTF-8 form of a code point (below U+110000, not a surrogate).
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace velkor::text
