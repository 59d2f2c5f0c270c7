// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "settings/SettingKeyTable.h"
#include "settings/Settings.h"

// The keys of the settings file's section "保存配置" (the settings' own table) as the
// command line shows and sets them.
namespace velkor::cli {

using settings::SettingKey;
using settings::SettingKind;

// The value as `settings show` prints it, UTF-8: texts as stored (control characters as
// "?"), truth values 真/假, the shop area as its index, the password only as saved or not.
[[nodiscard]] std::string ShownValue(const settings::Settings& settings, const SettingKey& key);

// Sets the key to a value given in UTF-8. Truth values: 真/假, true/false, yes/no, 1/0
// (letters in any case); the shop area: 0 to 3 or the item's name. Returns an empty text,
// or why the value was refused (UTF-8, naming the key). The password is refused: it is
// never taken from a command line.
[[nodiscard]] std::string AssignSetting(settings::Settings& settings, const SettingKey& key, std::string_view value);

// Why the password is never taken from a command line (UTF-8).
[[nodiscard]] std::string PasswordNotOnCommandLine();

// "用户名、店铺、……": the keys `settings set` takes, for a refusal of an unknown one.
[[nodiscard]] std::string SettableKeyList();

}  // namespace velkor::cli
