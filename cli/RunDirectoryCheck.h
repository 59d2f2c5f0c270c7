// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

namespace velkor::cli {

// The id of the user the settings command runs as: the effective uid on Linux, -1 on
// Windows (where a file the program writes is its owner's alone whoever runs it).
[[nodiscard]] long CurrentUserId();

// Why `velkor-grab settings` may not write into the run directory, or an empty text
// (UTF-8): a directory that is not there; on Linux also root writing into another user's
// directory, which would leave a file only root can read there and that user's grabber
// without its settings.
[[nodiscard]] std::string RunDirectoryProblem(const std::filesystem::path& runDirectory, long userId);

}  // namespace velkor::cli
