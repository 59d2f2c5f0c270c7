// SPDX-License-Identifier: MIT
#include "settings/AdvancedSettings.h"

#include "settings/SettingsFile.h"

namespace velkor::settings {

AdvancedSettings ReadAdvancedSettings(const IniFile& file) {
  AdvancedSettings settings;
  // An empty value reads as none, as a private-profile read gives back the same for both.
  const std::string pacing = file.Read(gbk::kAdvancedSection, gbk::kAdaptivePacingKey);
  // Presence is recorded apart from the value, so an explicit choice can be told from the default.
  settings.adaptivePacingInFile = !pacing.empty();
  // Any value other than the exact kTrue text reads as false.
  if (settings.adaptivePacingInFile) settings.adaptivePacing = pacing == gbk::kTrue;
  return settings;
}

AdvancedSettings LoadAdvancedSettings(const std::filesystem::path& file) {
  return ReadAdvancedSettings(IniFile::Load(file));
}

bool WritesAdvancedSettings(const IniFile& file, const AdvancedSettings& settings) {
  // The section is written when the value differs from the default or the file already holds the
  // key. For example, true with no key gives false, so the file's bytes stay as they were.
  return settings.adaptivePacing != AdvancedSettings{}.adaptivePacing || ReadAdvancedSettings(file).adaptivePacingInFile;
}

void WriteAdvancedSettings(IniFileUpdate& update, const AdvancedSettings& settings) {
  update.Write(gbk::kAdvancedSection, gbk::kAdaptivePacingKey, settings.adaptivePacing ? gbk::kTrue : gbk::kFalse);
}

FileResult SaveAdvancedSettings(const std::filesystem::path& file, const AdvancedSettings& settings) {
  // Only the one key is written through this update before it is stored.
  IniFileUpdate update(file);
  WriteAdvancedSettings(update, settings);
  return update.Store();
}

}  // namespace velkor::settings
