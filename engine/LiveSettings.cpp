// SPDX-License-Identifier: MIT
#include "LiveSettings.h"

#include <utility>

namespace velkor::engine {

// field points to a std::string member of Settings, so one setter serves every text field, e.g.
// SetText(&Settings::targetCount, "10").
void LiveSettings::SetText(std::string settings::Settings::*field, std::string value) {
  const std::lock_guard lock(m_mutex);
  m_settings.*field = std::move(value);
}

// The same member-pointer pattern as SetText, for the bool members.
void LiveSettings::SetFlag(bool settings::Settings::*field, bool value) {
  const std::lock_guard lock(m_mutex);
  m_settings.*field = value;
}

void LiveSettings::SetShopArea(int index) {
  const std::lock_guard lock(m_mutex);
  m_settings.shopArea = index;
}

void LiveSettings::SetZone(int item, bool checked) {
  // An item outside the zone list is ignored, matching Zone, which answers false for it.
  if (item < 0 || item >= static_cast<int>(m_settings.zones.size())) return;
  const std::lock_guard lock(m_mutex);
  m_settings.zones[static_cast<std::size_t>(item)] = checked;
}

// Replaces every field in one locked step, so no reader sees a mix of old and new values.
void LiveSettings::Replace(settings::Settings values) {
  const std::lock_guard lock(m_mutex);
  m_settings = std::move(values);
}

// Returns a copy, so the caller never holds a reference into settings another thread may change.
std::string LiveSettings::Text(std::string settings::Settings::*field) const {
  const std::lock_guard lock(m_mutex);
  return m_settings.*field;
}

bool LiveSettings::Flag(bool settings::Settings::*field) const {
  const std::lock_guard lock(m_mutex);
  return m_settings.*field;
}

int LiveSettings::ShopArea() const {
  const std::lock_guard lock(m_mutex);
  return m_settings.shopArea;
}

bool LiveSettings::Zone(int item) const {
  if (item < 0 || item >= static_cast<int>(m_settings.zones.size())) return false;
  const std::lock_guard lock(m_mutex);
  return m_settings.zones[static_cast<std::size_t>(item)];
}

// A whole copy under one lock, for where several fields must agree, as when a task is judged.
settings::Settings LiveSettings::Snapshot() const {
  const std::lock_guard lock(m_mutex);
  return m_settings;
}

}  // namespace velkor::engine
