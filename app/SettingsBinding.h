// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "settings/Settings.h"

namespace velkor::engine {
class LiveSettings;
}

namespace velkor::app {

struct MainWindowForm;

// Binds the settings controls of the page "任务配置" to the Settings record: every
// edit signal of a control pushes the new value into the engine's live settings, and
// the record can be shown in or taken from the controls as a whole.
class SettingsBinding {
 public:
  SettingsBinding(const MainWindowForm& form, engine::LiveSettings& live);

  // Sets every control from the record (the settings file's contents at start-up).
  void Show(const settings::Settings& values) const;

  // What the controls show now.
  [[nodiscard]] settings::Settings FromControls() const;

  // Why the typed texts (before any conversion to GBK) cannot all be stored to come back
  // as typed; empty when they can.
  [[nodiscard]] std::vector<std::string> TypedRefusals() const;

 private:
  void Connect() const;

  const MainWindowForm& m_form;
  engine::LiveSettings& m_live;
};

}  // namespace velkor::app
