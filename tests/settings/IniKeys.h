// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "settings/IniFile.h"

namespace velkor::settings::testing {

// One key as a load of the file reads it.
inline std::string ReadKey(const std::filesystem::path& file, std::string_view section, std::string_view key) {
  return IniFile::Load(file).Read(section, key);
}

// One key written and stored at once: the file as an editor that changes one key at a time
// leaves it (WritePrivateProfileStringA on Windows).
inline FileResult StoreOneKey(const std::filesystem::path& file, std::string_view section, std::string_view key,
                              std::string_view value) {
  IniFileUpdate update(file);
  update.Write(section, key, value);
  return update.Store();
}

}  // namespace velkor::settings::testing
