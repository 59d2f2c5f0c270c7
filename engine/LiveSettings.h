// SPDX-License-Identifier: MIT
#pragma once

#include <mutex>
#include <string>

#include "settings/Settings.h"

namespace velkor::engine {

// The settings as the user has them at this moment. The front ends push every edit in
// (the window on each change of a control, the headless runner once from the settings
// file); the engine reads one field at the moment it uses it, so an edit made during a
// scan counts from the next read. Texts are GBK bytes. Safe from any thread.
class LiveSettings {
 public:
  LiveSettings() = default;
  explicit LiveSettings(settings::Settings initial) : m_settings(std::move(initial)) {}

  void SetText(std::string settings::Settings::*field, std::string value);
  void SetFlag(bool settings::Settings::*field, bool value);
  void SetShopArea(int index);
  void SetZone(int item, bool checked);
  void Replace(settings::Settings values);

  [[nodiscard]] std::string Text(std::string settings::Settings::*field) const;
  [[nodiscard]] bool Flag(bool settings::Settings::*field) const;
  [[nodiscard]] int ShopArea() const;
  [[nodiscard]] bool Zone(int item) const;  // false for an item the list does not have
  [[nodiscard]] settings::Settings Snapshot() const;

 private:
  mutable std::mutex m_mutex;
  settings::Settings m_settings;
};

}  // namespace velkor::engine
