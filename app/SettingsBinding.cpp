// SPDX-License-Identifier: MIT
#include "SettingsBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <utility>
#include <vector>

#include "GbkConversion.h"
#include "MainWindowForm.h"
#include "engine/LiveSettings.h"

namespace velkor::app {

namespace {

using settings::Settings;
using TextField = std::string Settings::*;
using FlagField = bool Settings::*;

std::vector<std::pair<QLineEdit*, TextField>> TextControls(const MainWindowForm& f) {
  return {
      {f.userName, &Settings::userName},
      {f.password, &Settings::password},
      {f.takerAccount, &Settings::takerAccount},
      {f.depositMin, &Settings::depositMin},
      {f.depositMax, &Settings::depositMax},
      {f.targetCount, &Settings::targetCount},
      {f.perPublisherLimit, &Settings::perPublisherLimit},
      {f.soundPath, &Settings::soundPath},
      {f.publisherBlacklist, &Settings::publisherBlacklist},
      {f.delaySeconds, &Settings::delaySeconds},
  };
}

std::vector<std::pair<QCheckBox*, FlagField>> FlagControls(const MainWindowForm& f) {
  return {
      {f.autoFilter, &Settings::autoFilter},
      {f.soundAlert, &Settings::soundAlert},
      {f.confirmPayment, &Settings::confirmPayment},
      {f.praiseNowText, &Settings::praiseNowText},
      {f.praiseNowNoText, &Settings::praiseNowNoText},
      {f.praiseDay1Text, &Settings::praiseDay1Text},
      {f.praiseDay2Text, &Settings::praiseDay2Text},
      {f.praiseDay3Text, &Settings::praiseDay3Text},
      {f.delayEnabled, &Settings::delayEnabled},
  };
}

}  // namespace

SettingsBinding::SettingsBinding(const MainWindowForm& form, engine::LiveSettings& live) : m_form(form), m_live(live) {
  // Start from what the controls hold now, then follow every change.
  const Settings initial = FromControls();
  for (const auto& [edit, field] : TextControls(m_form)) m_live.SetText(field, initial.*field);
  for (const auto& [box, field] : FlagControls(m_form)) m_live.SetFlag(field, initial.*field);
  m_live.SetShopArea(initial.shopArea);
  for (int i = 0; i < static_cast<int>(initial.zones.size()); ++i) {
    m_live.SetZone(i, initial.zones[static_cast<std::size_t>(i)]);
  }
  Connect();
}

void SettingsBinding::Connect() const {
  engine::LiveSettings* live = &m_live;
  // textChanged, not textEdited: programmatic changes (loading, the sound dialog) must
  // reach the engine as well.
  for (const auto& [edit, field] : TextControls(m_form)) {
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [live, f = field](const QString& text) { live->SetText(f, ToGbk(text)); });
  }
  for (const auto& [box, field] : FlagControls(m_form)) {
    QObject::connect(box, &QCheckBox::toggled, box, [live, f = field](bool checked) { live->SetFlag(f, checked); });
  }
  QObject::connect(m_form.shopArea, &QComboBox::currentIndexChanged, m_form.shopArea,
                   [live](int index) { live->SetShopArea(index); });
  QListWidget* zones = m_form.zones;
  QObject::connect(zones, &QListWidget::itemChanged, zones, [live, zones](QListWidgetItem* item) {
    live->SetZone(zones->row(item), item->checkState() == Qt::Checked);
  });
}

void SettingsBinding::Show(const Settings& values) const {
  for (const auto& [edit, field] : TextControls(m_form)) edit->setText(FromGbk(values.*field));
  for (const auto& [box, field] : FlagControls(m_form)) box->setChecked(values.*field);
  m_form.shopArea->setCurrentIndex(values.shopArea);
  for (int i = 0; i < m_form.zones->count() && i < static_cast<int>(values.zones.size()); ++i) {
    m_form.zones->item(i)->setCheckState(values.zones[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
  }
}

Settings SettingsBinding::FromControls() const {
  Settings values;
  for (const auto& [edit, field] : TextControls(m_form)) values.*field = ToGbk(edit->text());
  for (const auto& [box, field] : FlagControls(m_form)) values.*field = box->isChecked();
  values.shopArea = m_form.shopArea->currentIndex();
  for (int i = 0; i < m_form.zones->count() && i < static_cast<int>(values.zones.size()); ++i) {
    values.zones[static_cast<std::size_t>(i)] = m_form.zones->item(i)->checkState() == Qt::Checked;
  }
  return values;
}

}  // namespace velkor::app
