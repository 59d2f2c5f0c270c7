// SPDX-License-Identifier: MIT
#include "settings/UserDataDirectory.h"

#include "system/PathText.h"

namespace velkor::settings {

const std::string_view kUserDataDirectoryVariables = " XDG_DATA_HOME 和 HOME 都";

// An unset variable and an empty one mean the same, and relative values are ignored, as
// the XDG base directory rules ask.
std::optional<std::filesystem::path> UserDataDirectory(const EnvironmentLookup& environment) {
  const auto absolute = [&](const char* name) -> std::optional<std::filesystem::path> {
    const std::optional<std::string> value = environment(name);
    if (!value || value->empty()) return std::nullopt;
    std::filesystem::path base = system::PathFromUtf8(*value);
    if (!base.is_absolute()) return std::nullopt;
    return base;
  };
  if (const auto data = absolute("XDG_DATA_HOME")) return *data / "velkor";
  if (const auto home = absolute("HOME")) return *home / ".local" / "share" / "velkor";
  return std::nullopt;
}

}  // namespace velkor::settings
