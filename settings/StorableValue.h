// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/SettingKeyTable.h"
#include "settings/Settings.h"

// Which typed values the settings file can give back exactly as typed. The file is GBK,
// its reader drops the blanks around a value and a pair of quotes around it, and returns
// at most 10,239 bytes; the login drops the spaces around the user name and password. A
// value those would change is refused when the user saves, with a sentence in Chinese
// (UTF-8) that names the field and the problem, and nothing is written. Both front ends
// (the window's "保存配置" and the runner's settings command) use these rules.
namespace velkor::settings {

// Why a value typed into the field (UTF-8) cannot be stored to come back unchanged;
// nothing when it can. The first problem found is named. A refusal never quotes the
// password.
[[nodiscard]] std::optional<std::string> TypedValueRefusal(TextField field, std::string_view utf8);

struct TypedValue {
  TextField field;
  std::string_view utf8;
};

// The refusals of several typed values, in their order; empty when all can be stored.
[[nodiscard]] std::vector<std::string> TypedValueRefusals(std::span<const TypedValue> values);

// The same rules on every text field of a record already in GBK (which can no longer
// show a character GBK lacks: it became "?").
[[nodiscard]] std::vector<std::string> StoredValueRefusals(const Settings& settings);

// The text of the box that refuses a save: "配置没有保存：" and one refusal per line.
[[nodiscard]] std::string RefusalBoxText(const std::vector<std::string>& refusals);

}  // namespace velkor::settings
