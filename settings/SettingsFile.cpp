// SPDX-License-Identifier: MIT
#include "SettingsFile.h"

#include "settings/AdvancedSettings.h"

#include <span>
#include <string_view>
#include <vector>

#include "settings/IniFile.h"
#include "settings/PasswordStore.h"
#include "settings/SettingKeyTable.h"
#include "settings/StorableValue.h"
#include "text/Encoding.h"
#include "text/IntegerValue.h"

namespace velkor::settings {
namespace {

constexpr int kShopAreaCount = 4;

// The table's keys as the file holds them (GBK), in its order.
const std::vector<std::string>& GbkKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> gbk;
    for (const SettingKey& key : SavedSettingKeys()) gbk.push_back(text::Utf8ToGbk(key.name));
    return gbk;
  }();
  return keys;
}

std::string_view TruthText(bool value) { return value ? gbk::kTrue : gbk::kFalse; }

// Only "真" reads as true; "1", "true" or anything else is unchecked.
bool IsTrue(const std::string& value) { return value == gbk::kTrue; }

// The selection the combo box takes from an index: an index it does not have selects
// nothing.
int ShopAreaSelection(const std::string& value) {
  const int index = text::IntegerValue(value);
  return (index >= -1 && index < kShopAreaCount) ? index : -1;
}

SaveResult Save(const std::filesystem::path& file, const Settings& settings, PasswordStore* store) {
  SaveResult result;
  const auto show = [&](std::string title, std::string text) {
    result.messages.push_back(MessageBoxText{std::move(title), std::move(text)});
  };
  if (settings.userName.empty()) {
    show(gbk::kInfoTitle, gbk::kNoUserName);
    return result;
  }
  if (settings.password.empty()) {
    show(gbk::kInfoTitle, gbk::kNoPassword);
    return result;
  }
  if (settings.takerAccount.empty()) {
    show(gbk::kInfoTitle, gbk::kNoTakerAccount);
    return result;
  }
  // A value the file would give back changed is refused, all of them in one box.
  if (const std::vector<std::string> refusals = StoredValueRefusals(settings); !refusals.empty()) {
    show(gbk::kInfoTitle, text::Utf8ToGbk(RefusalBoxText(refusals)));
    result.refused = true;
    return result;
  }
  if (settings.depositMin.empty()) {
    show(gbk::kInfoTitle, gbk::kNoDepositMin);
  } else if (settings.depositMax.empty()) {
    show(gbk::kInfoTitle, gbk::kNoDepositMax);
  }

  // The store is asked first, so that the file only loses the password once the store
  // holds it.
  const bool inStore = store != nullptr && store->Available() && store->Store(settings.userName, settings.password);

  IniFileUpdate update(file);
  // A refused write (a line break) makes the store fail; nothing is written then.
  const auto write = [&](std::string_view key, std::string_view value) { update.Write(gbk::kSection, key, value); };
  const std::span<const SettingKey> keys = SavedSettingKeys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const SettingKey& key = keys[i];
    switch (key.kind) {
      case SettingKind::Text:
        write(GbkKeys()[i], settings.*key.text);
        break;
      case SettingKind::Password:
        write(GbkKeys()[i], inStore ? std::string_view() : std::string_view(settings.*key.text));
        break;
      case SettingKind::ShopArea:
        write(GbkKeys()[i], std::to_string(settings.shopArea));
        break;
      case SettingKind::Truth:
        write(GbkKeys()[i], TruthText(TruthOf(settings, key)));
        break;
    }
  }
  if (const AdvancedSettings advanced{.adaptivePacing = settings.adaptivePacing};
      WritesAdvancedSettings(update.document(), advanced)) {
    WriteAdvancedSettings(update, advanced);
  }

  const FileResult stored = update.Store();
  if (!stored) {
    result.error = stored.error;
    show(gbk::kInfoTitle, std::string(gbk::kSaveFailedText) + "\n" + text::Utf8ToGbk(stored.error));
    return result;
  }
  result.written = true;
  result.passwordInFile = !inStore;
  show(gbk::kSavedTitle, gbk::kSavedText);
  return result;
}

}  // namespace

Settings LoadSettings(const std::filesystem::path& file) {
  // One read of the file; the keys are then looked up as 21 private-profile reads would.
  const IniFile ini = IniFile::Load(file);
  const auto read = [&](std::string_view key) { return ini.Read(gbk::kSection, key); };
  Settings s;
  const std::span<const SettingKey> keys = SavedSettingKeys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const SettingKey& key = keys[i];
    const std::string value = read(GbkKeys()[i]);
    switch (key.kind) {
      case SettingKind::Text:
      case SettingKind::Password:
        s.*key.text = value;
        break;
      case SettingKind::ShopArea:
        s.shopArea = ShopAreaSelection(value);
        break;
      case SettingKind::Truth:
        TruthOf(s, key) = IsTrue(value);
        break;
    }
  }
  s.adaptivePacing = ReadAdvancedSettings(ini).adaptivePacing;
  return s;
}

Settings LoadSettings(const std::filesystem::path& file, PasswordStore& store) {
  Settings s = LoadSettings(file);
  if (s.password.empty() && !s.userName.empty() && store.Available()) {
    if (std::optional<std::string> password = store.Lookup(s.userName)) s.password = std::move(*password);
  }
  return s;
}

SaveResult SaveSettings(const std::filesystem::path& file, const Settings& settings) {
  return Save(file, settings, nullptr);
}

SaveResult SaveSettings(const std::filesystem::path& file, const Settings& settings, PasswordStore& store) {
  return Save(file, settings, &store);
}

}  // namespace velkor::settings
