// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "settings/Settings.h"

// The one table of the settings file's section "保存配置": every key in the file's order,
// the field it holds and the form its value takes. The file's reader and writer, the
// refusals of values that cannot be stored and the runner's settings command all read it.
namespace velkor::settings {

// The settings stored as text, in the table's order.
enum class TextField {
  UserName,
  Password,
  TakerAccount,
  DepositMin,
  DepositMax,
  TargetCount,
  PerPublisherLimit,
  SoundPath,
  PublisherBlacklist,
};

enum class SettingKind {
  Text,      // a text, kept as typed
  Password,  // a text never shown, never taken from a command line, kept in the secret store if it can
  ShopArea,  // the index of the shop area: -1 to 3
  Truth,     // a check box: "真" or "假"
};

struct SettingKey {
  std::string_view name;  // UTF-8; the file holds it in GBK
  SettingKind kind;
  std::string Settings::*text = nullptr;  // Text and Password
  bool Settings::*truth = nullptr;        // Truth, except the zones
  int zone = -1;                          // Truth: the item of the zone list, or -1
  TextField field = TextField::UserName;  // Text and Password
  std::string_view label = {};            // Text and Password: as the window labels the field
};

// The 22 keys, in the order the file is written.
[[nodiscard]] std::span<const SettingKey> SavedSettingKeys();

// The key of that name (UTF-8), or nullptr.
[[nodiscard]] const SettingKey* FindSavedSettingKey(std::string_view name);

// The entry of a text field.
[[nodiscard]] const SettingKey& TextFieldKey(TextField field);

// Where a truth key's value lives in a record.
[[nodiscard]] bool& TruthOf(Settings& settings, const SettingKey& key);
[[nodiscard]] bool TruthOf(const Settings& settings, const SettingKey& key);

}  // namespace velkor::settings
