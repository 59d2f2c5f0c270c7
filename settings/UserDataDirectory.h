// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "settings/RunDirectory.h"

// Where a program that may not write beside itself keeps its files for the user: one
// implementation per system.
namespace velkor::settings {

// Nothing when the environment does not name it (or names it by a relative path).
[[nodiscard]] std::optional<std::filesystem::path> UserDataDirectory(const EnvironmentLookup& environment);

// The variables it is read from, for the message when none names it (UTF-8, with the
// spaces around it).
extern const std::string_view kUserDataDirectoryVariables;

}  // namespace velkor::settings
