// SPDX-License-Identifier: MIT
#include <system_error>

#include "system/ProgramFile.h"

namespace velkor::system {

std::filesystem::path ProgramFileDirectory() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  // When /proc/self/exe cannot be read, current_path is tried with the same error code; if that
  // fails too, the result is an empty path.
  return error ? std::filesystem::current_path(error) : self.parent_path();
}

}  // namespace velkor::system
