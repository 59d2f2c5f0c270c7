// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace velkor::system {

// One variable of the process's environment, in UTF-8 on Windows (where the narrow
// getenv would give the ANSI code page and lose what it cannot hold), as its bytes
// elsewhere; nothing when it is not set.
[[nodiscard]] std::optional<std::string> EnvironmentVariable(const char* name);

}  // namespace velkor::system
