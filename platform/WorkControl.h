// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/ClockSetter.h"
#include "platform/Login.h"
#include "platform/WorkContext.h"

namespace velkor::platform {

// The captions of 按钮_开始 (GBK): idle, logging in or working, stopping.
[[nodiscard]] const std::string& StartCaption();
[[nodiscard]] const std::string& StopCaption();
[[nodiscard]] const std::string& StoppingCaption();

// The Start/Stop button's work: the click, and the one work thread that logs in, sets
// the clock, announces readiness and runs the scan. The thread's last act returns the
// button to idle; only after that does IsWorkRunning turn false.
class WorkControl {
 public:
  using ScanBody = std::function<void()>;

  WorkControl(WorkContext& context, ClockSetter& clock, ScanBody scan);
  ~WorkControl();  // raises the stop flag and waits for the work thread
  WorkControl(const WorkControl&) = delete;
  WorkControl& operator=(const WorkControl&) = delete;

  // The click of 按钮_开始, on the window's thread; returns at once.
  void OnStartClicked();
  // Raises the stop flag; the work ends at its next test.
  void RequestStop();
  [[nodiscard]] bool IsWorkRunning() const { return m_running.load(); }
  void JoinWork();
  // How the login of the latest start ended.
  [[nodiscard]] LoginOutcome lastLoginOutcome() const { return m_lastLogin.load(); }

 private:
  // The button's state as this class last wrote it; the caption tells the click its way.
  enum class ButtonState { Idle, LoggingIn, Working, Stopping, Finishing };

  void Work();
  void FinishWork(const std::string* message);

  WorkContext& m_context;
  ClockSetter& m_clock;
  ScanBody m_scan;
  // Guards m_state. The window's thread holds it while it writes the button (those
  // writes are direct there); the work thread never holds it across a window call.
  std::mutex m_mutex;
  ButtonState m_state = ButtonState::Idle;
  std::atomic<bool> m_running{false};
  std::atomic<LoginOutcome> m_lastLogin{LoginOutcome::NotReady};
  std::thread m_thread;
};

}  // namespace velkor::platform
