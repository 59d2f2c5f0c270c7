// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "support/RecordingClockSetter.h"
#include "support/RecordingEvents.h"
#include "support/TempDir.h"
#include "text/Encoding.h"

namespace velkor::engine::testing {

using namespace std::chrono_literals;
using velkor::testing::RecordingEvents;

inline std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

// Settings for a run over zone 0 of the Taobao area with the first praise mode on and any deposit.
inline settings::Settings Scanning(const char* target = "9") {
  settings::Settings s;
  s.userName = G("demo");
  s.password = G("demo123");
  s.shopArea = 1;
  s.zones = {true, false, false, false};
  s.praiseNowText = true;
  s.depositMin = "0";
  s.depositMax = "1000";
  s.targetCount = target;
  s.perPublisherLimit = "1";
  return s;
}

// One engine against a platform at baseUrl, with a request time-out far beyond what any
// test waits for (so that only a stop or an answer can end a request) and short pauses.
class EngineRun {
 public:
  EngineRun(const std::string& baseUrl, settings::Settings s, const std::function<void(EngineConfig&)>& tweak = {})
      : m_settings(std::move(s)) {
    std::filesystem::create_directories(m_dir.path() / "LOG");
    EngineConfig config;
    config.baseUrl = baseUrl;
    config.runDirectory = m_dir.path();
    config.request.timeout = 30s;
    config.pacing.throttlePause = 20ms;
    config.pacing.perDelaySecond = 20ms;
    config.pacing.idlePassPause = 5ms;
    config.pacing.claimRetryWait = 30ms;
    config.today = [] { return grabbing::LocalDate{2010, 6, 21}; };
    if (tweak) tweak(config);
    m_engine = std::make_unique<Engine>(m_events, m_settings, std::move(config), m_clock);
    m_engine->LoadPublisherHistory();
  }

  Engine& engine() { return *m_engine; }
  StartStop& work() { return m_engine->work(); }
  RecordingEvents& events() { return m_events; }
  LiveSettings& settings() { return m_settings; }
  const std::filesystem::path& directory() const { return m_dir.path(); }

  bool WaitIdle(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (m_engine->work().IsWorkRunning()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  // Clicks Stop and returns how long the work took to return to idle (or the bound).
  std::chrono::milliseconds StopAndTimeIt(std::chrono::milliseconds bound = 5s) {
    const auto start = std::chrono::steady_clock::now();
    m_engine->work().OnStartClicked();
    (void)WaitIdle(bound);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  }

  bool WaitForLog(const std::string& gbkPiece, std::chrono::milliseconds timeout = 5s) {
    return m_events.WaitFor(
        [&](const std::vector<RecordingEvents::Call>& calls) {
          for (const auto& c : calls)
            if (c.kind == RecordingEvents::Kind::Log && c.text.find(gbkPiece) != std::string::npos) return true;
          return false;
        },
        timeout);
  }

  // The activity log after the ready line.
  std::vector<RecordingEvents::Call> WorkLog() const {
    auto logs = m_events.CallsOf(RecordingEvents::Kind::Log);
    if (!logs.empty() && logs.front().text == G("准备就绪，开始扫描。。。。\r\n")) logs.erase(logs.begin());
    return logs;
  }

  // How many lines of the activity log hold the piece.
  int LogLinesWith(const std::string& gbkPiece) const {
    int n = 0;
    for (const auto& c : m_events.CallsOf(RecordingEvents::Kind::Log)) n += c.text.find(gbkPiece) != std::string::npos;
    return n;
  }

 private:
  velkor::testing::TempDir m_dir;
  RecordingEvents m_events;
  LiveSettings m_settings;
  velkor::testing::RecordingClockSetter m_clock;
  std::unique_ptr<Engine> m_engine;
};

}  // namespace velkor::engine::testing
