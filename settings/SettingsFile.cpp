// SPDX-License-Identifier: MIT
#include "SettingsFile.h"

#include "settings/AdvancedSettings.h"

#include <array>
#include <string_view>

#include "settings/IniFile.h"
#include "settings/PasswordStore.h"
#include "settings/StorableValue.h"
#include "text/Encoding.h"
#include "text/IntegerValue.h"

namespace velkor::settings {
namespace {

// Keys of the section "保存配置", GBK.
constexpr char kUserName[] = "\xD3\xC3\xBB\xA7\xC3\xFB";                                         // 用户名
constexpr char kPassword[] = "\xC3\xDC\xC2\xEB";                                                 // 密码
constexpr char kShopArea[] = "\xB5\xEA\xC6\xCC";                                                 // 店铺
constexpr char kTakerAccount[] = "\xD0\xA1\xBA\xC5";                                             // 小号
constexpr char kDepositMin[] = "\xB5\xA3\xB1\xA3\xBD\xF0\xB4\xF3\xD3\xDA";                       // 担保金大于
constexpr char kDepositMax[] = "\xB5\xA3\xB1\xA3\xBD\xF0\xD0\xA1\xD3\xDA";                       // 担保金小于
constexpr char kTargetCount[] = "\xD2\xAA\xC7\xC0\xC8\xCE\xCE\xF1\xCA\xFD";                      // 要抢任务数
constexpr char kZonePrefix[] = "\xCA\xD5\xBB\xF5\xC7\xF8";                                       // 收货区
constexpr char kPerPublisherLimit[] = "\xB4\xCE\xCA\xFD";                                        // 次数
constexpr char kAutoFilter[] = "\xD7\xD4\xB6\xAF\xB9\xFD\xC2\xCB";                               // 自动过滤
constexpr char kSoundAlert[] = "\xC8\xCE\xCE\xF1\xCC\xE1\xCA\xBE";                               // 任务提示
constexpr char kConfirmPayment[] = "\xC8\xB7\xC8\xCF\xD6\xA7\xB8\xB6";                           // 确认支付
constexpr char kPraiseNowText[] = "\xC2\xED\xC9\xCF\xB4\xF8\xD7\xD6\xBA\xC3\xC6\xC0";            // 马上带字好评
constexpr char kPraiseNowNoText[] = "\xC2\xED\xC9\xCF\xB2\xBB\xB4\xF8\xD7\xD6\xBA\xC3\xC6\xC0";  // 马上不带字好评
constexpr char kPraiseDay1Text[] = "\xD2\xBB\xCC\xEC\xBA\xF3\xB4\xF8\xD7\xD6\xBA\xC3\xC6\xC0";  // 一天后带字好评
constexpr char kPraiseDay2Text[] = "\xB6\xFE\xCC\xEC\xBA\xF3\xB4\xF8\xD7\xD6\xBA\xC3\xC6\xC0";  // 二天后带字好评
constexpr char kPraiseDay3Text[] = "\xC8\xFD\xCC\xEC\xBA\xF3\xB4\xF8\xD7\xD6\xBA\xC3\xC6\xC0";  // 三天后带字好评
constexpr char kSoundPath[] = "\xCC\xE1\xCA\xBE\xD2\xF4\xC2\xB7\xBE\xB6";                       // 提示音路径
constexpr char kBlacklist[] = "\xB9\xFD\xC2\xCB\xC4\xDA\xC8\xDD";                               // 过滤内容

constexpr int kZoneCount = 4;
constexpr int kShopAreaCount = 4;

struct TruthKey {
  const char* key;
  bool Settings::*field;
};

// The check boxes of steps 5 (load) and 5 (save), in the file's order.
constexpr std::array<TruthKey, 8> kTruthKeys{{
    {kAutoFilter, &Settings::autoFilter},
    {kSoundAlert, &Settings::soundAlert},
    {kConfirmPayment, &Settings::confirmPayment},
    {kPraiseNowText, &Settings::praiseNowText},
    {kPraiseNowNoText, &Settings::praiseNowNoText},
    {kPraiseDay1Text, &Settings::praiseDay1Text},
    {kPraiseDay2Text, &Settings::praiseDay2Text},
    {kPraiseDay3Text, &Settings::praiseDay3Text},
}};

std::string ZoneKey(int item) { return std::string(kZonePrefix) + std::to_string(item); }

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
  write(kUserName, settings.userName);
  write(kPassword, inStore ? std::string_view() : std::string_view(settings.password));
  write(kShopArea, std::to_string(settings.shopArea));
  write(kTakerAccount, settings.takerAccount);
  write(kDepositMin, settings.depositMin);
  write(kDepositMax, settings.depositMax);
  write(kTargetCount, settings.targetCount);
  for (int i = 0; i < kZoneCount; ++i) write(ZoneKey(i), TruthText(settings.zones[static_cast<std::size_t>(i)]));
  write(kPerPublisherLimit, settings.perPublisherLimit);
  for (const TruthKey& truth : kTruthKeys) write(truth.key, TruthText(settings.*truth.field));
  write(kSoundPath, settings.soundPath);
  write(kBlacklist, settings.publisherBlacklist);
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
  s.userName = read(kUserName);
  s.password = read(kPassword);
  s.shopArea = ShopAreaSelection(read(kShopArea));
  s.takerAccount = read(kTakerAccount);
  s.depositMin = read(kDepositMin);
  s.depositMax = read(kDepositMax);
  s.targetCount = read(kTargetCount);
  for (int i = 0; i < kZoneCount; ++i) s.zones[static_cast<std::size_t>(i)] = IsTrue(read(ZoneKey(i)));
  for (const TruthKey& truth : kTruthKeys) s.*truth.field = IsTrue(read(truth.key));
  s.soundPath = read(kSoundPath);
  s.publisherBlacklist = read(kBlacklist);
  s.perPublisherLimit = read(kPerPublisherLimit);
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
