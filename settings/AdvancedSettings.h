// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

#include "settings/AtomicFile.h"
#include "settings/IniFile.h"

// The settings beyond the page "任务配置", kept in a section "高级" of the settings file
// beside "保存配置", which they leave as it is. A file without that section reads as every
// setting off, as the program has always behaved.
namespace velkor::settings {

namespace gbk {
inline constexpr char kAdvancedSection[] = "\xB8\xDF\xBC\xB6";                            // 高级
inline constexpr char kAdaptivePacingKey[] = "\xD7\xD4\xCA\xCA\xD3\xA6\xCB\xA2\xD0\xC2";  // 自适应刷新
}  // namespace gbk

struct AdvancedSettings {
  bool adaptivePacing = false;  // 自适应刷新=真: the scan loop learns the platform's rate limit

  bool operator==(const AdvancedSettings&) const = default;
};

// As the file holds them; only the exact text "真" is true.
[[nodiscard]] AdvancedSettings ReadAdvancedSettings(const IniFile& file);
[[nodiscard]] AdvancedSettings LoadAdvancedSettings(const std::filesystem::path& file);

// Into an update of the file, so that a save of "保存配置" can store both at once.
void WriteAdvancedSettings(IniFileUpdate& update, const AdvancedSettings& settings);
// Alone, at once and atomically; the rest of the file stays byte for byte.
FileResult SaveAdvancedSettings(const std::filesystem::path& file, const AdvancedSettings& settings);

}  // namespace velkor::settings
