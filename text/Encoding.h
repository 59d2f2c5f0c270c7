// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Conversions between the GBK bytes of the engine and the UTF-8 of the window and of
// some platform pages, through the system's converter (text/GbkCodec.h).
namespace velkor::text {

// UTF-8 to GBK. A character that GBK cannot hold becomes "?", as does each byte that
// is not valid UTF-8 (a sequence cut short at the end gives one "?").
[[nodiscard]] std::string Utf8ToGbk(std::string_view utf8);

// GBK to UTF-8. A byte pair that is not GBK becomes U+FFFD.
[[nodiscard]] std::string GbkToUtf8(std::string_view gbk);

// UTF-8 to GBK only when the GBK text reads back as exactly the same characters: nothing
// when a character has no GBK form (김, 😀, ö) or the bytes are not valid UTF-8.
[[nodiscard]] std::optional<std::string> TryUtf8ToGbk(std::string_view utf8);

// The first character of the UTF-8 text that TryUtf8ToGbk cannot carry, as UTF-8 (a byte
// that is not valid UTF-8 comes back as U+FFFD); nothing when every character fits.
[[nodiscard]] std::optional<std::string> FirstCharacterWithoutGbk(std::string_view utf8);

}  // namespace velkor::text
