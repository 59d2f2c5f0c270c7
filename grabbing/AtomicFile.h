// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace velkor::grabbing {

// The whole file, or empty when it cannot be read (or is larger than maxBytes).
[[nodiscard]] std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                                       std::size_t maxBytes = std::size_t{16} * 1024 * 1024);

// Replaces the file with bytes through a temporary file in the same directory and a
// rename, so a crash never leaves half a file. Creates the directory when missing.
[[nodiscard]] bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes,
                                       mode_t mode = 0644);

}  // namespace velkor::grabbing
