// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

namespace velkor::cli {

// The run directory: VELKOR_HOME when set and not empty, else the directory of the
// running program.
[[nodiscard]] std::filesystem::path RunDirectory();

// The platform's scheme and host: VELKOR_PLATFORM_URL when set and not empty, else the
// address the program was built with.
[[nodiscard]] std::string PlatformBaseUrl();

}  // namespace velkor::cli
