// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "FormTable.h"
#include "settings/Settings.h"

namespace velkor::engine {
class LiveSettings;
}

namespace velkor::win {

class MainWindowForm;

// Binds the settings controls of the page "任务配置" (and the menu item 自适应刷新) to the
// Settings record: every edit of a control pushes the new value into the engine's live
// settings, and the record can be shown in or taken from the controls as a whole.
class SettingsBinding {
 public:
  // Pushes what the controls hold now.
  SettingsBinding(const MainWindowForm& form, engine::LiveSettings& live);

  // A control's command (EN_CHANGE, BN_CLICKED, CBN_SELCHANGE): true when it was a setting's.
  bool OnCommand(ControlId id, int notification);
  // 选择列表框_收货区's notifications: a changed check mark.
  void OnZonesChanged(const NMLISTVIEW& change);
  // The menu item 自适应刷新.
  void SetAdaptivePacing(bool on);
  [[nodiscard]] bool adaptivePacing() const { return m_adaptivePacing; }

  // Sets every control from the record (the settings file's contents at start-up).
  void Show(const settings::Settings& values);
  // What the controls show now (texts as GBK; a character GBK lacks is "?").
  [[nodiscard]] settings::Settings FromControls() const;
  // Why the typed texts (before any conversion to GBK) cannot all be stored to come back
  // as typed, naming each field; empty when they can.
  [[nodiscard]] std::vector<std::string> TypedRefusals() const;

 private:
  void PushText(ControlId id);

  const MainWindowForm& m_form;
  engine::LiveSettings& m_live;
  bool m_adaptivePacing = settings::Settings{}.adaptivePacing;
};

}  // namespace velkor::win
