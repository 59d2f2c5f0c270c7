// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// The one place where the window's UTF-16 meets the engine's GBK and the settings' and
// messages' UTF-8. (Paths never pass through GBK: they stay std::filesystem::path.)
namespace velkor::win {

// GBK bytes from the engine as window text.
[[nodiscard]] std::wstring WideFromGbk(std::string_view gbk);
// Window text as GBK; a character GBK cannot hold becomes "?" (the save refuses such a
// text first, naming its field).
[[nodiscard]] std::string GbkFromWide(std::wstring_view wide);

[[nodiscard]] std::wstring WideFromUtf8(std::string_view utf8);
[[nodiscard]] std::string Utf8FromWide(std::wstring_view wide);

}  // namespace velkor::win
