// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

#include "settings/AtomicFile.h"
#include "settings/IniFile.h"

// The settings beyond the page "任务配置", kept in a section "高级" of the settings file
// beside "保存配置", which they leave as it is. A file without a key reads as its default.
namespace velkor::settings {

namespace gbk {
inline constexpr char kAdvancedSection[] = "\xB8\xDF\xBC\xB6";                            // 高级
inline constexpr char kAdaptivePacingKey[] = "\xD7\xD4\xCA\xCA\xD3\xA6\xCB\xA2\xD0\xC2";  // 自适应刷新
}  // namespace gbk

struct AdvancedSettings {
  // 自适应刷新: the scan loop learns the platform's rate limit and polls just under it. On
  // unless the file says otherwise: the adaptive pacing catches the most tasks against every
  // limit measured, so a file without the key (a new one, or one from before the key) has
  // it; 自适应刷新=假 keeps the smart pacing.
  bool adaptivePacing = true;
  bool adaptivePacingInFile = false;  // the file holds the key: the user's choice, not the default

  bool operator==(const AdvancedSettings&) const = default;
};

// As the file holds them; a key that is there is true only as the exact text "真".
[[nodiscard]] AdvancedSettings ReadAdvancedSettings(const IniFile& file);
[[nodiscard]] AdvancedSettings LoadAdvancedSettings(const std::filesystem::path& file);

// Whether a save of "保存配置" writes the section into the file: a file that never had the
// key keeps the bytes the program has always written while the setting is its default.
[[nodiscard]] bool WritesAdvancedSettings(const IniFile& file, const AdvancedSettings& settings);
// Into an update of the file, so that a save of "保存配置" can store both at once.
void WriteAdvancedSettings(IniFileUpdate& update, const AdvancedSettings& settings);
// Alone, at once and atomically; the rest of the file stays byte for byte.
FileResult SaveAdvancedSettings(const std::filesystem::path& file, const AdvancedSettings& settings);

}  // namespace velkor::settings
