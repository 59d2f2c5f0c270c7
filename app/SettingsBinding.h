// SPDX-License-Identifier: MIT
#pragma once

#include "settings/Settings.h"

namespace velkor::app {

class LiveSettings;
struct MainWindowForm;

// Binds the settings controls of the page "任务配置" to the Settings record: every
// edit signal of a control updates the live copy the work thread reads, and the
// record can be shown in or taken from the controls as a whole.
class SettingsBinding {
 public:
  SettingsBinding(const MainWindowForm& form, LiveSettings& live);

  // Sets every control from the record (the settings file's contents at start-up).
  void Show(const settings::Settings& values) const;

  // What the controls show now.
  [[nodiscard]] settings::Settings FromControls() const;

 private:
  void Connect() const;

  const MainWindowForm& m_form;
  LiveSettings& m_live;
};

}  // namespace velkor::app
