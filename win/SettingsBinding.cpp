// SPDX-License-Identifier: MIT
#include "SettingsBinding.h"

#include <array>
#include <utility>

#include "MainWindowForm.h"
#include "WideText.h"
#include "engine/LiveSettings.h"
#include "settings/OneLineText.h"
#include "settings/StorableValue.h"

namespace velkor::win {

namespace {

using settings::Settings;
using TextField = std::string Settings::*;
using FlagField = bool Settings::*;

// Each edit box is paired with the Settings string it feeds. OnCommand, PushText, Show and
// FromControls all walk this table, so a new text setting needs a row here. DelaySeconds has no
// row in kStoredFields, so TypedRefusals does not check it.
constexpr std::array<std::pair<ControlId, TextField>, 10> kTextControls = {{
    {ControlId::UserName, &Settings::userName},
    {ControlId::Password, &Settings::password},
    {ControlId::TakerAccount, &Settings::takerAccount},
    {ControlId::DepositMin, &Settings::depositMin},
    {ControlId::DepositMax, &Settings::depositMax},
    {ControlId::TargetCount, &Settings::targetCount},
    {ControlId::PerPublisherLimit, &Settings::perPublisherLimit},
    {ControlId::SoundPath, &Settings::soundPath},
    {ControlId::PublisherBlacklist, &Settings::publisherBlacklist},
    {ControlId::DelaySeconds, &Settings::delaySeconds},
}};

// Each check box is paired with its Settings flag. adaptivePacing is not in this table because it
// belongs to a menu item, not a control.
constexpr std::array<std::pair<ControlId, FlagField>, 9> kFlagControls = {{
    {ControlId::AutoFilter, &Settings::autoFilter},
    {ControlId::SoundAlert, &Settings::soundAlert},
    {ControlId::ConfirmPayment, &Settings::confirmPayment},
    {ControlId::PraiseNowText, &Settings::praiseNowText},
    {ControlId::PraiseNowNoText, &Settings::praiseNowNoText},
    {ControlId::PraiseDay1Text, &Settings::praiseDay1Text},
    {ControlId::PraiseDay2Text, &Settings::praiseDay2Text},
    {ControlId::PraiseDay3Text, &Settings::praiseDay3Text},
    {ControlId::DelayEnabled, &Settings::delayEnabled},
}};

// The fields the settings file stores, by the names its refusals give them.
constexpr std::array<std::pair<ControlId, settings::TextField>, 9> kStoredFields = {{
    {ControlId::UserName, settings::TextField::UserName},
    {ControlId::Password, settings::TextField::Password},
    {ControlId::TakerAccount, settings::TextField::TakerAccount},
    {ControlId::DepositMin, settings::TextField::DepositMin},
    {ControlId::DepositMax, settings::TextField::DepositMax},
    {ControlId::TargetCount, settings::TextField::TargetCount},
    {ControlId::PerPublisherLimit, settings::TextField::PerPublisherLimit},
    {ControlId::SoundPath, settings::TextField::SoundPath},
    {ControlId::PublisherBlacklist, settings::TextField::PublisherBlacklist},
}};

}  // namespace

SettingsBinding::SettingsBinding(const MainWindowForm& form, engine::LiveSettings& live) : m_form(form), m_live(live) {
  // The controls are read once and every value is pushed, so the engine starts from what the
  // window shows.
  const Settings initial = FromControls();
  for (const auto& [id, field] : kTextControls) m_live.SetText(field, initial.*field);
  for (const auto& [id, field] : kFlagControls) m_live.SetFlag(field, initial.*field);
  m_live.SetShopArea(initial.shopArea);
  // No menu event has arrived yet, so this is the member's default from Settings{}.
  m_live.SetFlag(&Settings::adaptivePacing, initial.adaptivePacing);
  // The zone count comes from the Settings record itself, and index i is also the list view's item
  // i.
  for (int i = 0; i < static_cast<int>(initial.zones.size()); ++i) {
    m_live.SetZone(i, initial.zones[static_cast<std::size_t>(i)]);
  }
}

bool SettingsBinding::OnCommand(ControlId id, int notification) {
  // Only edit boxes in kTextControls count; a change in any other box returns false so the caller
  // can handle it.
  if (notification == EN_CHANGE) {
    for (const auto& [control, field] : kTextControls) {
      if (control == id) {
        PushText(id);
        return true;
      }
    }
    return false;
  }
  if (notification == BN_CLICKED) {
    for (const auto& [control, field] : kFlagControls) {
      if (control == id) {
        // The state is read back from the box after the click rather than toggled here, so the
        // engine gets what the box shows.
        m_live.SetFlag(field, m_form.Checked(id));
        return true;
      }
    }
    return false;
  }
  if (notification == CBN_SELCHANGE && id == ControlId::ShopArea) {
    // With no selection, CB_GETCURSEL returns CB_ERR (-1), and that -1 is passed on as the shop
    // area.
    m_live.SetShopArea(static_cast<int>(SendMessageW(m_form[id], CB_GETCURSEL, 0, 0)));
    return true;
  }
  return false;
}

void SettingsBinding::PushText(ControlId id) {
  // A one-line box keeps no line break: a pasted one becomes a space, or in the blacklist
  // the comma that separates its names. The corrected text comes back through EN_CHANGE.
  const std::string typed = Utf8FromWide(m_form.Text(id));
  const std::string one =
      id == ControlId::PublisherBlacklist ? settings::OneLineBlacklist(typed) : settings::OneLineText(typed);
  // When normalising changed the text, only the box is rewritten. SetText raises EN_CHANGE again,
  // and that nested call finds a one-line text and pushes it. Returning here keeps the multi-line
  // text from reaching the engine.
  if (one != typed) {
    m_form.SetText(id, WideFromUtf8(one));
    return;
  }
  for (const auto& [control, field] : kTextControls) {
    // The text is read again and converted to GBK, rather than taken from typed (UTF-8), because
    // the engine's Settings strings are GBK.
    if (control == id) m_live.SetText(field, GbkFromWide(m_form.Text(id)));
  }
}

void SettingsBinding::OnZonesChanged(const NMLISTVIEW& change) {
  // LVN_ITEMCHANGED also reports other kinds of change. An iItem of -1 refers to all items, not
  // one zone.
  if ((change.uChanged & LVIF_STATE) == 0 || change.iItem < 0) return;
  // The check box is the state image, so only a change in the LVIS_STATEIMAGEMASK bits is a tick
  // or an untick. A change that only flips LVIS_SELECTED, for example, leaves these bits equal and
  // is ignored.
  if (((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) == 0) return;
  // The new check state is read back from the list rather than decoded from uNewState.
  m_live.SetZone(change.iItem, m_form.ZoneChecked(change.iItem));
}

void SettingsBinding::SetAdaptivePacing(bool on) {
  // Kept here as well as in the engine, because FromControls has no control to read this value
  // from.
  m_adaptivePacing = on;
  m_live.SetFlag(&Settings::adaptivePacing, on);
}

void SettingsBinding::Show(const Settings& values) {
  // Set texts come back through EN_CHANGE; check marks are pushed here.
  for (const auto& [id, field] : kTextControls) m_form.SetText(id, WideFromGbk(values.*field));
  // Check marks set by message raise no BN_CLICKED, so OnCommand would never see these changes.
  for (const auto& [id, field] : kFlagControls) {
    m_form.SetChecked(id, values.*field);
    m_live.SetFlag(field, values.*field);
  }
  // A selection set by CB_SETCURSEL raises no CBN_SELCHANGE either, so the area is pushed to the
  // engine on the next line.
  SendMessageW(m_form[ControlId::ShopArea], CB_SETCURSEL, static_cast<WPARAM>(values.shopArea), 0);
  m_live.SetShopArea(values.shopArea);
  SetAdaptivePacing(values.adaptivePacing);
  for (int i = 0; i < static_cast<int>(values.zones.size()); ++i) {
    // Each zone is both ticked in the list and pushed directly, so the engine's value does not
    // depend on the list's notifications.
    m_form.SetZoneChecked(i, values.zones[static_cast<std::size_t>(i)]);
    m_live.SetZone(i, values.zones[static_cast<std::size_t>(i)]);
  }
}

Settings SettingsBinding::FromControls() const {
  Settings values;
  for (const auto& [id, field] : kTextControls) values.*field = GbkFromWide(m_form.Text(id));
  for (const auto& [id, field] : kFlagControls) values.*field = m_form.Checked(id);
  // With nothing selected this is CB_ERR, that is -1.
  values.shopArea = static_cast<int>(SendMessageW(m_form[ControlId::ShopArea], CB_GETCURSEL, 0, 0));
  // No control holds this value, so it comes from the member that the menu item keeps.
  values.adaptivePacing = m_adaptivePacing;
  for (int i = 0; i < static_cast<int>(values.zones.size()); ++i) {
    values.zones[static_cast<std::size_t>(i)] = m_form.ZoneChecked(i);
  }
  return values;
}

std::vector<std::string> SettingsBinding::TypedRefusals() const {
  // texts is reserved to its full count and filled completely before values is built. No later
  // push_back moves a string that an entry of values was made from.
  std::vector<std::string> texts;
  texts.reserve(kStoredFields.size());
  // The text is taken as UTF-8 straight from the window, before any GBK conversion, so a character
  // GBK lacks is still present to be refused.
  for (const auto& [id, field] : kStoredFields) texts.push_back(Utf8FromWide(m_form.Text(id)));
  std::vector<settings::TypedValue> values;
  for (std::size_t i = 0; i < kStoredFields.size(); ++i) values.push_back({kStoredFields[i].second, texts[i]});
  return settings::TypedValueRefusals(values);
}

}  // namespace velkor::win
