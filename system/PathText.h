// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Paths meet text in two places: a path named in UTF-8 (settings, environment, command
// line) and a path shown in a message. On Windows a path is UTF-16 and the narrow forms
// of std::filesystem would go through the ANSI code page, losing what it cannot hold;
// on Linux a path is its bytes, shown as they are.
namespace velkor::system {

[[nodiscard]] std::filesystem::path PathFromUtf8(std::string_view utf8);
[[nodiscard]] std::string PathToUtf8(const std::filesystem::path& path);

}  // namespace velkor::system
