// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ClockText.h"

namespace velkor::platform {

// Sets the computer's local clock. The program uses the system setter; tests inject a
// recording one so that no test ever touches the real clock.
class ClockSetter {
 public:
  virtual ~ClockSetter() = default;
  // Fails silently (for instance without the right to set the time).
  virtual void SetLocalTime(const LocalDateTime& time) = 0;
};

// clock_settime(CLOCK_REALTIME) from the local time given, milliseconds 0.
class SystemClockSetter final : public ClockSetter {
 public:
  void SetLocalTime(const LocalDateTime& time) override;
};

}  // namespace velkor::platform
