// SPDX-License-Identifier: MIT
#include <cstdlib>

#include "system/Environment.h"
#include "system/WideText.h"

namespace velkor::system {

std::optional<std::string> EnvironmentVariable(const char* name) {
  // The name is converted to UTF-16 and read with _wgetenv; the temporary wide name lives until
  // that call returns.
  const wchar_t* value = _wgetenv(WideFromUtf8(name).c_str());
  if (value == nullptr) return std::nullopt;
  return Utf8FromWide(value);
}

}  // namespace velkor::system
