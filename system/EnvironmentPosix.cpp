// SPDX-License-Identifier: MIT
#include <cstdlib>

#include "system/Environment.h"

namespace velkor::system {

std::optional<std::string> EnvironmentVariable(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable gives nullopt, while one set to an empty value gives an empty string.
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace velkor::system
