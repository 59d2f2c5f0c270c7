// SPDX-License-Identifier: MIT
#include <system_error>

#include "cli/RunDirectoryCheck.h"
#include "system/PathText.h"

namespace velkor::cli {

// -1 never equals 0, so there is never an ownership check here.
long CurrentUserId() { return -1; }

// The user id is ignored.
std::string RunDirectoryProblem(const std::filesystem::path& runDirectory, long) {
  std::error_code error;
  // The error_code form does not throw; a failed check returns false and counts as a missing
  // directory.
  if (!std::filesystem::is_directory(runDirectory, error)) {
    return "运行目录 " + system::PathToUtf8(runDirectory) + " 不存在（VELKOR_HOME 指的目录要先建好）。";
  }
  return {};
}

}  // namespace velkor::cli
