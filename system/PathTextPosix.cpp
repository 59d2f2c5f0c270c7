// SPDX-License-Identifier: MIT
#include "system/PathText.h"

namespace velkor::system {

// The bytes pass through unchanged, whether or not they are valid UTF-8.
std::filesystem::path PathFromUtf8(std::string_view utf8) { return std::filesystem::path(std::string(utf8)); }

std::string PathToUtf8(const std::filesystem::path& path) { return path.string(); }

}  // namespace velkor::system
