// SPDX-License-Identifier: MIT
#pragma once

#include <time.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/ClockText.h"
#include "platform/PlatformTimeZone.h"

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
  // The platform's local time, to the second. Fails silently (for instance without the
  // right to set the time).
  virtual void SetLocalTime(const LocalDateTime& time) = 0;
  // The absolute instant. A setter that cannot set anything says so.
  virtual ClockSetResult SetTime(std::chrono::sys_seconds instant);
};

// clock_settime(CLOCK_REALTIME), milliseconds 0. A local time is read in the platform's
// zone (VELKOR_PLATFORM_TZ, else the build's), never in the process's own, so that a
// computer kept in another zone gets the right instant; without a usable zone a local time
// sets nothing.
class SystemClockSetter final : public ClockSetter {
 public:
  // Returns 0 or the errno of the failure; injected by tests, which must not set the clock.
  using SetRealtime = std::function<int(const timespec&)>;

  SystemClockSetter();
  explicit SystemClockSetter(std::optional<PlatformTimeZone> zone, SetRealtime setRealtime = RealSetRealtime);

  void SetLocalTime(const LocalDateTime& time) override;
  ClockSetResult SetTime(std::chrono::sys_seconds instant) override;

  static int RealSetRealtime(const timespec& time);

 private:
  std::optional<PlatformTimeZone> m_zone;
  SetRealtime m_setRealtime;
};

}  // namespace velkor::platform
