// SPDX-License-Identifier: MIT
#include "SettingsBinding.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <utility>
#include <vector>

#include "GbkConversion.h"
#include "MainWindowForm.h"
#include "engine/LiveSettings.h"
#include "settings/OneLineText.h"
#include "settings/StorableValue.h"

namespace velkor::app {

namespace {

using settings::Settings;
using TextField = std::string Settings::*;
using FlagField = bool Settings::*;

// TextControls pairs each line edit with the Settings string member it mirrors. The constructor,
// Connect, Show and FromControls all walk this list, so a box added here is pushed, shown and read
// in each of them.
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

// This does the same for the check boxes and their bool members. adaptivePacing is not among them
// because it is a menu action, which each method handles on its own.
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

// A one-line box keeps no line break: a pasted one becomes a space, or in the blacklist
// the comma that separates its names. True when the box had to be corrected (its new
// text then comes through textChanged again).
bool KeepOnOneLine(QLineEdit* edit, const QString& text, bool blacklist) {
  // The typed text is compared with its one-line form. When they are equal, nothing is changed and
  // the caller pushes the text. Otherwise setText emits textChanged again, and the nested call
  // stores the corrected text.
  const std::string typed = text.toStdString();
  const std::string one = blacklist ? settings::OneLineBlacklist(typed) : settings::OneLineText(typed);
  if (one == typed) return false;
  const int cursor = edit->cursorPosition();
  edit->setText(QString::fromStdString(one));
  // The cursor is kept where it was, clamped to the new length. For example, a cursor at 12 in a
  // text that is now 10 characters long goes to 10.
  edit->setCursorPosition(std::min(cursor, static_cast<int>(edit->text().size())));
  return true;
}

}  // namespace

SettingsBinding::SettingsBinding(const MainWindowForm& form, engine::LiveSettings& live) : m_form(form), m_live(live) {
  // Start from what the controls hold now, then follow every change.
  const Settings initial = FromControls();
  // The live copy is filled in the same order as the controls are read, and before Connect, so the
  // engine sees the start values even if no signal ever fires.
  for (const auto& [edit, field] : TextControls(m_form)) m_live.SetText(field, initial.*field);
  for (const auto& [box, field] : FlagControls(m_form)) m_live.SetFlag(field, initial.*field);
  m_live.SetShopArea(initial.shopArea);
  m_live.SetFlag(&Settings::adaptivePacing, initial.adaptivePacing);
  // initial.zones has the record's own size, and FromControls set only as many of them as the list
  // has rows; the rest keep their default values.
  for (int i = 0; i < static_cast<int>(initial.zones.size()); ++i) {
    m_live.SetZone(i, initial.zones[static_cast<std::size_t>(i)]);
  }
  Connect();
}

void SettingsBinding::Connect() const {
  // The slots capture this pointer rather than the binding itself, and they reference no member of
  // this object.
  engine::LiveSettings* live = &m_live;
  // textChanged, not textEdited: programmatic changes (loading, the sound dialog) must
  // reach the engine as well. One slot does both jobs, so a corrected text is the last
  // one pushed.
  for (const auto& [edit, field] : TextControls(m_form)) {
    // The edit is the connection's context, so the slot goes away with the box. Whether the box is
    // the blacklist is decided once, here.
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [live, f = field, box = edit, blacklist = edit == m_form.publisherBlacklist](const QString& text) {
                       // When the box was corrected, the nested textChanged has already pushed the
                       // fixed text. Pushing this raw text now would overwrite it.
                       if (KeepOnOneLine(box, text, blacklist)) return;
                       live->SetText(f, ToGbk(text));
                     });
  }
  for (const auto& [box, field] : FlagControls(m_form)) {
    QObject::connect(box, &QCheckBox::toggled, box, [live, f = field](bool checked) { live->SetFlag(f, checked); });
  }
  QObject::connect(m_form.adaptivePacingAction, &QAction::toggled, m_form.adaptivePacingAction,
                   [live](bool checked) { live->SetFlag(&Settings::adaptivePacing, checked); });
  // The index is passed on as Qt gives it, which includes -1 when the combo box has no current
  // item.
  QObject::connect(m_form.shopArea, &QComboBox::currentIndexChanged, m_form.shopArea,
                   [live](int index) { live->SetShopArea(index); });
  QListWidget* zones = m_form.zones;
  // itemChanged also fires for changes other than the check state. Each time, the row's current
  // state is pushed again, which is harmless.
  QObject::connect(zones, &QListWidget::itemChanged, zones, [live, zones](QListWidgetItem* item) {
    live->SetZone(zones->row(item), item->checkState() == Qt::Checked);
  });
}

void SettingsBinding::Show(const Settings& values) const {
  // The setters fire the connected signals, so Show also reaches the live settings through the
  // slots. A box that is already checked, or an index that is already current, emits nothing.
  for (const auto& [edit, field] : TextControls(m_form)) edit->setText(FromGbk(values.*field));
  for (const auto& [box, field] : FlagControls(m_form)) box->setChecked(values.*field);
  m_form.shopArea->setCurrentIndex(values.shopArea);
  m_form.adaptivePacingAction->setChecked(values.adaptivePacing);
  // The loop stops at the shorter of the list and the record. For example, 5 rows and 8 zones set
  // rows 0 to 4 only.
  for (int i = 0; i < m_form.zones->count() && i < static_cast<int>(values.zones.size()); ++i) {
    m_form.zones->item(i)->setCheckState(values.zones[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
  }
}

Settings SettingsBinding::FromControls() const {
  // This starts from a default record, so any member no control is bound to keeps its default
  // value.
  Settings values;
  for (const auto& [edit, field] : TextControls(m_form)) values.*field = ToGbk(edit->text());
  for (const auto& [box, field] : FlagControls(m_form)) values.*field = box->isChecked();
  values.shopArea = m_form.shopArea->currentIndex();
  values.adaptivePacing = m_form.adaptivePacingAction->isChecked();
  for (int i = 0; i < m_form.zones->count() && i < static_cast<int>(values.zones.size()); ++i) {
    values.zones[static_cast<std::size_t>(i)] = m_form.zones->item(i)->checkState() == Qt::Checked;
  }
  return values;
}

}  // namespace velkor::app

namespace velkor::app {

std::vector<std::string> SettingsBinding::TypedRefusals() const {
  // These are the texts as typed (toStdString gives UTF-8), each checked against the stored field
  // it goes to.
  const std::vector<std::pair<QLineEdit*, settings::TextField>> stored = {
      {m_form.userName, settings::TextField::UserName},
      {m_form.password, settings::TextField::Password},
      {m_form.takerAccount, settings::TextField::TakerAccount},
      {m_form.depositMin, settings::TextField::DepositMin},
      {m_form.depositMax, settings::TextField::DepositMax},
      {m_form.targetCount, settings::TextField::TargetCount},
      {m_form.perPublisherLimit, settings::TextField::PerPublisherLimit},
      {m_form.soundPath, settings::TextField::SoundPath},
      {m_form.publisherBlacklist, settings::TextField::PublisherBlacklist},
  };
  std::vector<std::string> texts;
  texts.reserve(stored.size());
  for (const auto& [edit, field] : stored) texts.push_back(edit->text().toStdString());
  std::vector<settings::TypedValue> values;
  // stored and texts share their indexes, so entry i pairs the field of box i with the text of box
  // i.
  for (std::size_t i = 0; i < stored.size(); ++i) values.push_back({stored[i].second, texts[i]});
  return settings::TypedValueRefusals(values);
}

}  // namespace velkor::app
