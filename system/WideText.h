// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// Windows only: UTF-8 <-> UTF-16 where a ...W function is called. Text inside the
// program stays UTF-8 (or GBK in the engine); it meets UTF-16 only here.
namespace velkor::system {

// Bytes that are not UTF-8 become U+FFFD.
[[nodiscard]] std::wstring WideFromUtf8(std::string_view utf8);
// An unpaired surrogate becomes U+FFFD.
[[nodiscard]] std::string Utf8FromWide(std::wstring_view wide);

}  // namespace velkor::system
