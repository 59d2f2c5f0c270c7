// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <utility>

#include "platform/Window.h"
#include "settings/Settings.h"

namespace velkor::bench {

// A window that serves fixed settings and shows nothing, so that a benchmark measures
// the engine and not a log.
class BenchWindow final : public Window {
 public:
  explicit BenchWindow(settings::Settings s = {}) : m_settings(std::move(s)) {}
  // The member pointer selects a field of the settings fixed at construction, so every read
  // returns the same value.
  std::string ReadText(std::string settings::Settings::*field) override { return m_settings.*field; }
  bool ReadFlag(bool settings::Settings::*field) override { return m_settings.*field; }
  int ReadShopArea() override { return m_settings.shopArea; }
  // An item outside 0 to 3 reads false instead of indexing past zones.
  bool ReadZone(int item) override { return item >= 0 && item < 4 && m_settings.zones[static_cast<std::size_t>(item)]; }
  std::string GrabbedCountText() override {
    // m_count is the only state written after construction. The mutex serialises its reads and
    // writes between the engine and the benchmark's threads.
    std::lock_guard lock(m_mutex);
    return m_count;
  }
  void SetGrabbedCountText(const std::string& text) override {
    std::lock_guard lock(m_mutex);
    m_count = text;
  }
  // Every output call is dropped, so no time is spent showing anything.
  void AppendLog(const std::string&, Colour) override {}
  void AppendAccepted(const std::string&, Colour) override {}
  void SetStartButton(const std::string&, bool) override {}
  void ShowMessage(const std::string&, const std::string&) override {}
  void FlashTray(int) override {}
  void ShowBalloon(const std::string&, const std::string&, int, int, bool) override {}
  void PlaySound(const std::string&) override {}

 private:
  settings::Settings m_settings;
  std::mutex m_mutex;
  // This starts empty until SetGrabbedCountText stores a value.
  std::string m_count;
};

}  // namespace velkor::bench
