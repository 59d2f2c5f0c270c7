// SPDX-License-Identifier: MIT
#include "system/PathText.h"
#include "system/WideText.h"

namespace velkor::system {

std::filesystem::path PathFromUtf8(std::string_view utf8) { return std::filesystem::path(WideFromUtf8(utf8)); }

// native() is already UTF-16, so the conversion bypasses string() and its ANSI code page.
std::string PathToUtf8(const std::filesystem::path& path) { return Utf8FromWide(path.native()); }

}  // namespace velkor::system
