// SPDX-License-Identifier: MIT
#pragma once

#include <time.h>

#include <chrono>
#include <functional>
#include <string>


namespace velkor::platform {

// Whether the clock was set, and why not (Chinese, UTF-8).
struct [[nodiscard]] ClockSetResult {
  bool set = false;
  int errorCode = 0;
  std::string reason;
};

// Sets the computer's clock. The program uses the system setter; tests inject a
// recording one so that no test ever touches the real clock.
class ClockSetter {
 public:
  virtual ~ClockSetter() = default;
  // Sets the clock to the absolute instant (the platform's local time is placed in its zone
  // before it gets here). Says why not, for instance without the right to set the time.
  virtual ClockSetResult SetTime(std::chrono::sys_seconds instant) = 0;
};

// The system's clock, milliseconds 0: clock_settime(CLOCK_REALTIME) on Linux, which needs
// CAP_SYS_TIME; SetSystemTime on Windows, which needs SeSystemtimePrivilege (held by
// administrators, enabled here when the process's token holds it). Without the right the
// clock stays as it is and the caller falls back to keeping the platform's offset.
class SystemClockSetter final : public ClockSetter {
 public:
  // Returns 0 or the errno of the failure; injected by tests, which must not set the clock.
  using SetRealtime = std::function<int(const timespec&)>;

  explicit SystemClockSetter(SetRealtime setRealtime = RealSetRealtime);

  ClockSetResult SetTime(std::chrono::sys_seconds instant) override;

  // The system's own setter (ClockSetterPosix.cpp, ClockSetterWindows.cpp).
  static int RealSetRealtime(const timespec& time);

 private:
  SetRealtime m_setRealtime;
};

}  // namespace velkor::platform
