// SPDX-License-Identifier: MIT
#include <windows.h>

#include <string>
#include <system_error>

#include "system/ProgramFile.h"

namespace velkor::system {

// A path may be longer than MAX_PATH: the buffer grows until the whole name fits.
std::filesystem::path ProgramFileDirectory() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) {
      std::error_code error;
      return std::filesystem::current_path(error);
    }
    if (length < name.size()) {
      name.resize(length);
      return std::filesystem::path(name).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

}  // namespace velkor::system
