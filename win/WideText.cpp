// SPDX-License-Identifier: MIT
#include "WideText.h"

#include "system/WideText.h"
#include "text/Encoding.h"

namespace velkor::win {

// Both GBK conversions go through UTF-8: the text module converts between GBK and UTF-8, and the
// system module converts between UTF-8 and UTF-16.
std::wstring WideFromGbk(std::string_view gbk) { return system::WideFromUtf8(text::GbkToUtf8(gbk)); }

std::string GbkFromWide(std::wstring_view wide) { return text::Utf8ToGbk(system::Utf8FromWide(wide)); }

// These two only forward to the system module, so window code needs just this header.
std::wstring WideFromUtf8(std::string_view utf8) { return system::WideFromUtf8(utf8); }

std::string Utf8FromWide(std::wstring_view wide) { return system::Utf8FromWide(wide); }

}  // namespace velkor::win
