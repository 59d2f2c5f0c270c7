// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "settings/Settings.h"

// The keys of the settings file's section "保存配置" as the command line names them
// (UTF-8), in the file's order, with the form each value takes.
namespace velkor::cli {

enum class SettingKind {
  Text,      // a text, kept as typed
  Password,  // never shown, never taken from a command line
  ShopArea,  // the index of 组合框_店铺
  Truth,     // a check box: "真" or "假"
};

struct SettingKey {
  std::string_view name;  // UTF-8, as in the file
  SettingKind kind;
  std::string settings::Settings::*text = nullptr;  // Text and Password
  bool settings::Settings::*truth = nullptr;        // Truth, except the zones
  int zone = -1;                                    // Truth: item of 选择列表框_收货区, or -1
};

// The 22 keys, in the order SaveSettings writes them.
[[nodiscard]] std::span<const SettingKey> SettingKeys();

// The key of that name, or nullptr.
[[nodiscard]] const SettingKey* FindSettingKey(std::string_view name);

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
