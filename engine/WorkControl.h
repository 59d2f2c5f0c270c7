// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/HistoryKeeper.h"
#include "engine/StartStop.h"
#include "engine/WorkContext.h"
#include "platform/ClockSetter.h"
#include "platform/PlatformClock.h"

namespace velkor::engine {

// The Start/Stop control's work: the click, and the one work thread that logs in, sets
// the clock, takes the history of the platform's day, announces readiness and runs the scan.
// At the end it saves what the history still owes. The thread's last act returns the state
// to Idle; only after that does IsWorkRunning turn false.
class WorkControl final : public StartStop {
 public:
  using ScanBody = std::function<void()>;

  WorkControl(WorkContext& context, platform::ClockSetter& clock, platform::PlatformClock& platformClock,
              HistoryKeeper& history, ScanBody scan);
  ~WorkControl() override;  // raises the stop flag and waits for the work thread
  WorkControl(const WorkControl&) = delete;
  WorkControl& operator=(const WorkControl&) = delete;

  void OnStartClicked() override;
  void RequestStop() override;
  [[nodiscard]] bool IsWorkRunning() const override { return m_running.load(); }
  void JoinWork() override;

  // Why the latest work ended (the headless runner's exit status).
  [[nodiscard]] WorkEnd lastWorkEnd() const { return m_lastEnd.load(); }

 private:
  // Finishing: the work thread is sending its last events; a click then does nothing.
  enum class State { Idle, LoggingIn, Working, Stopping, Finishing };

  void Work();
  void LogInAndScan();
  // Logs in; when the platform refuses or the login cannot finish, ends the work and
  // returns false.
  bool LogIn(const std::stop_token& stop);
  // Ends the work when a stop came; says whether it did.
  bool FinishedByStop();
  // LoggingIn becomes Working, unless a Stop click came first.
  void EnterWorking();
  void SetTheClock(const std::stop_token& stop);
  void FinishWork(WorkEnd why, const char* messageUtf8);

  WorkContext& m_context;
  platform::ClockSetter& m_clock;
  platform::PlatformClock& m_platformClock;  // the offset kept when the clock cannot be set
  HistoryKeeper& m_history;
  ScanBody m_scan;
  // Guards m_state. The clicking thread holds it while it sends its state event; the
  // work thread never holds it across an event.
  std::mutex m_mutex;
  State m_state = State::Idle;
  std::atomic<bool> m_running{false};
  std::atomic<WorkEnd> m_lastEnd{WorkEnd::StoppedByUser};
  std::thread m_thread;
};

}  // namespace velkor::engine
