// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace velkor::cli {

// The run directory: VELKOR_HOME when set and not empty, else the directory of the
// running program when it may write there, else the user data directory, made on first
// start. What went wrong preparing it is written to `errors`; the directory is returned.
[[nodiscard]] std::filesystem::path RunDirectory(std::ostream& errors);

// The platform's scheme and host: VELKOR_PLATFORM_URL when set and not empty, else the
// address the program was built with.
[[nodiscard]] std::string PlatformBaseUrl();

}  // namespace velkor::cli
