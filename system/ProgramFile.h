// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

namespace velkor::system {

// The folder of the running program's file (/proc/self/exe on Linux,
// GetModuleFileNameW on Windows); the current folder when the system does not say.
[[nodiscard]] std::filesystem::path ProgramFileDirectory();

}  // namespace velkor::system
