// SPDX-License-Identifier: MIT
#include "SettingKeyTable.h"

#include <algorithm>
#include <array>

namespace velkor::settings {
namespace {

using K = SettingKind;
using F = TextField;

// Each entry's position is its place in the file: the settings file's reader and writer walk this
// array by index, so reordering entries reorders the written keys. Members left out of an entry
// take their defaults: the shop entry has only a name and kind, zone entries have a zone but no
// truth pointer, and the other check boxes have a truth pointer and zone -1.
constexpr std::array<SettingKey, 22> kKeys{{
    {"用户名", K::Text, &Settings::userName, nullptr, -1, F::UserName, "用户名"},
    {"密码", K::Password, &Settings::password, nullptr, -1, F::Password, "密码"},
    {"店铺", K::ShopArea},
    {"小号", K::Text, &Settings::takerAccount, nullptr, -1, F::TakerAccount, "接手小号"},
    {"担保金大于", K::Text, &Settings::depositMin, nullptr, -1, F::DepositMin, "担保金大于等于"},
    {"担保金小于", K::Text, &Settings::depositMax, nullptr, -1, F::DepositMax, "担保金小于等于"},
    {"要抢任务数", K::Text, &Settings::targetCount, nullptr, -1, F::TargetCount, "要抢任务数"},
    {"收货区0", K::Truth, nullptr, nullptr, 0},
    {"收货区1", K::Truth, nullptr, nullptr, 1},
    {"收货区2", K::Truth, nullptr, nullptr, 2},
    {"收货区3", K::Truth, nullptr, nullptr, 3},
    {"次数", K::Text, &Settings::perPublisherLimit, nullptr, -1, F::PerPublisherLimit, "每个发布人每天接的次数"},
    {"自动过滤", K::Truth, nullptr, &Settings::autoFilter},
    {"任务提示", K::Truth, nullptr, &Settings::soundAlert},
    {"确认支付", K::Truth, nullptr, &Settings::confirmPayment},
    {"马上带字好评", K::Truth, nullptr, &Settings::praiseNowText},
    {"马上不带字好评", K::Truth, nullptr, &Settings::praiseNowNoText},
    {"一天后带字好评", K::Truth, nullptr, &Settings::praiseDay1Text},
    {"二天后带字好评", K::Truth, nullptr, &Settings::praiseDay2Text},
    {"三天后带字好评", K::Truth, nullptr, &Settings::praiseDay3Text},
    {"提示音路径", K::Text, &Settings::soundPath, nullptr, -1, F::SoundPath, "自定义提示音"},
    {"过滤内容", K::Text, &Settings::publisherBlacklist, nullptr, -1, F::PublisherBlacklist, "发布方黑名单"},
}};

// Needed because non-text entries keep the default field UserName, so matching on field alone
// could return a check box or the shop entry.
bool HoldsText(const SettingKey& key) { return key.kind == K::Text || key.kind == K::Password; }

}  // namespace

// A view of the static table, valid for the whole run.
std::span<const SettingKey> SavedSettingKeys() { return kKeys; }

const SettingKey* FindSavedSettingKey(std::string_view name) {
  // Linear search with an exact byte comparison of the UTF-8 name; the names are distinct, so at
  // most one entry matches.
  const auto it = std::find_if(kKeys.begin(), kKeys.end(), [&](const SettingKey& key) { return key.name == name; });
  return it == kKeys.end() ? nullptr : &*it;
}

// The search result is dereferenced unchecked, so field must be one of the nine enumerators.
const SettingKey& TextFieldKey(TextField field) {
  // Every text field has its entry: the table lists all nine.
  return *std::find_if(kKeys.begin(), kKeys.end(),
                       [&](const SettingKey& key) { return HoldsText(key) && key.field == field; });
}

// A non-negative zone selects one of the four items of zones (the table uses 0 to 3). Otherwise
// the truth member pointer is followed, so key must be a Truth entry; Text and ShopArea entries
// hold a null truth pointer. The reference lets the loader assign through it.
bool& TruthOf(Settings& settings, const SettingKey& key) {
  return key.zone >= 0 ? settings.zones[static_cast<std::size_t>(key.zone)] : settings.*key.truth;
}

// The read-only twin, which the save uses to write each box's value.
bool TruthOf(const Settings& settings, const SettingKey& key) {
  return key.zone >= 0 ? settings.zones[static_cast<std::size_t>(key.zone)] : settings.*key.truth;
}

}  // namespace velkor::settings
