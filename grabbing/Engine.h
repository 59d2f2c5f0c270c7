// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "grabbing/DateStamp.h"
#include "http/RequestEngine.h"
#include "http/StopFlag.h"
#include "platform/ClockSetter.h"
#include "platform/Login.h"
#include "platform/Window.h"

namespace velkor::grabbing {

class PublisherHistory;

struct EngineConfig {
  std::string baseUrl;                     // PlatformBaseUrl, e.g. "http://127.0.0.1:18080"
  std::filesystem::path runDirectory;      // holds Configuration.dll, LOG/, WAV/ring.wav
  http::RequestOptions request;            // 90 s time-out in the program, short in tests
  int throttlePauseMs = 2000;              // the pause after a throttled answer
  int msPerDelaySecond = 1000;             // one second of 编辑框_延迟 (fixed-delay pacing)
  int idlePassPauseMs = 50;                // a scan pass with nothing to fetch
  DateSource today = TodayFromLocalClock;  // the day stamp of list URLs and history files
};

// The whole engine behind one window: the Start/Stop button's work, the work thread,
// the request engine, the publisher history and the grabbed count. The desktop
// application and the headless runner each own one; tests own theirs.
class Engine {
 public:
  Engine(Window& window, EngineConfig config, platform::ClockSetter& clock);
  ~Engine();  // raises the stop flag and waits for the work thread
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Loads today's publisher history (at window creation; writes nothing).
  void LoadPublisherHistory();

  // The click of 按钮_开始, on the window's thread. Returns at once: the login, the
  // clock sync and the scan run on the work thread.
  void OnStartClicked();

  // Raises the stop flag (the window is closing).
  void RequestStop();

  // True while a work thread runs; the window's exit waits for false while it keeps
  // handling events, then calls JoinWork.
  [[nodiscard]] bool IsWorkRunning() const;
  void JoinWork();

  [[nodiscard]] StopFlag& stopFlag();
  [[nodiscard]] PublisherHistory& history();
  [[nodiscard]] int grabbedCount() const;
  // How the login of the latest start ended (the headless runner's exit status).
  [[nodiscard]] platform::LoginOutcome lastLoginOutcome() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace velkor::grabbing
