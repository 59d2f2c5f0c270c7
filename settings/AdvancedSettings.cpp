// SPDX-License-Identifier: MIT
#include "settings/AdvancedSettings.h"

#include "settings/SettingsFile.h"

namespace velkor::settings {

AdvancedSettings ReadAdvancedSettings(const IniFile& file) {
  AdvancedSettings settings;
  settings.adaptivePacing = file.Read(gbk::kAdvancedSection, gbk::kAdaptivePacingKey) == gbk::kTrue;
  return settings;
}

AdvancedSettings LoadAdvancedSettings(const std::filesystem::path& file) {
  return ReadAdvancedSettings(IniFile::Load(file));
}

void WriteAdvancedSettings(IniFileUpdate& update, const AdvancedSettings& settings) {
  update.Write(gbk::kAdvancedSection, gbk::kAdaptivePacingKey, settings.adaptivePacing ? gbk::kTrue : gbk::kFalse);
}

FileResult SaveAdvancedSettings(const std::filesystem::path& file, const AdvancedSettings& settings) {
  IniFileUpdate update(file);
  WriteAdvancedSettings(update, settings);
  return update.Store();
}

}  // namespace velkor::settings
