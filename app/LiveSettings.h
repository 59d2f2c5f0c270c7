// SPDX-License-Identifier: MIT
#pragma once

#include <mutex>
#include <string>

#include "settings/Settings.h"

namespace velkor::app {

// The copy of the settings controls that the work thread reads. The controls write
// it on every edit (on the main thread); a read takes one field under the lock, so it
// sees exactly what its control shows and never waits for the main thread. Texts are
// GBK bytes.
class LiveSettings {
 public:
  void SetText(std::string settings::Settings::*field, std::string value);
  void SetFlag(bool settings::Settings::*field, bool value);
  void SetShopArea(int index);
  void SetZone(int item, bool checked);
  void SetGrabbedCountText(std::string value);

  [[nodiscard]] std::string Text(std::string settings::Settings::*field) const;
  [[nodiscard]] bool Flag(bool settings::Settings::*field) const;
  [[nodiscard]] int ShopArea() const;
  [[nodiscard]] bool Zone(int item) const;  // false for an item the list does not have
  [[nodiscard]] std::string GrabbedCountText() const;
  [[nodiscard]] settings::Settings Snapshot() const;

 private:
  mutable std::mutex m_mutex;
  settings::Settings m_settings;
  std::string m_grabbedCount;  // 编辑框_已抢任务数, not a setting
};

}  // namespace velkor::app
