// SPDX-License-Identifier: MIT
#include "RunEnvironment.h"

#include <cstdlib>
#include <system_error>

namespace velkor::cli {

std::filesystem::path RunDirectory() {
  if (const char* home = std::getenv("VELKOR_HOME"); home != nullptr && *home != '\0') return home;
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path(error) : self.parent_path();
}

std::string PlatformBaseUrl() {
  if (const char* url = std::getenv("VELKOR_PLATFORM_URL"); url != nullptr && *url != '\0') return url;
  return VELKOR_PLATFORM_URL_DEFAULT;
}

}  // namespace velkor::cli
