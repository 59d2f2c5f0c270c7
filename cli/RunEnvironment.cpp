// SPDX-License-Identifier: MIT
#include "RunEnvironment.h"

#include <cstdlib>
#include <ostream>
#include <system_error>

#include "settings/RunDirectory.h"

namespace velkor::cli {

std::filesystem::path RunDirectory(std::ostream& errors) {
  std::error_code error;
  // /proc/self/exe is the Linux link to the running program. The error_code keeps a failure from
  // throwing.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  // If the link cannot be read, the current directory is used instead. If that fails too,
  // current_path(error) gives an empty path.
  const std::filesystem::path programDirectory = error ? std::filesystem::current_path(error) : self.parent_path();
  const settings::ResolvedRunDirectory resolved =
      settings::ResolveRunDirectory(programDirectory, settings::ProcessEnvironment());
  // A problem is only reported; the resolved directory is still returned.
  if (!resolved.error.empty()) errors << "velkor-grab: " << resolved.error << '\n';
  return resolved.directory;
}

std::string PlatformBaseUrl() {
  // An empty value counts as unset.
  if (const char* url = std::getenv("VELKOR_PLATFORM_URL"); url != nullptr && *url != '\0') return url;
  // VELKOR_PLATFORM_URL_DEFAULT is a macro that must be defined at build time.
  return VELKOR_PLATFORM_URL_DEFAULT;
}

}  // namespace velkor::cli
