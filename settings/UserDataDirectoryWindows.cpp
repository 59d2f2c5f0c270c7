// SPDX-License-Identifier: MIT
#include "settings/UserDataDirectory.h"

#include "system/PathText.h"

namespace velkor::settings {

const std::string_view kUserDataDirectoryVariables = " LOCALAPPDATA ";

// %LOCALAPPDATA%\Velkor: the user's own data that does not roam with the profile.
std::optional<std::filesystem::path> UserDataDirectory(const EnvironmentLookup& environment) {
  const std::optional<std::string> value = environment("LOCALAPPDATA");
  if (!value || value->empty()) return std::nullopt;
  const std::filesystem::path base = system::PathFromUtf8(*value);
  if (!base.is_absolute()) return std::nullopt;
  return base / "Velkor";
}

}  // namespace velkor::settings
