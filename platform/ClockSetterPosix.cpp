// SPDX-License-Identifier: MIT
#include <time.h>

#include <cerrno>

#include "platform/ClockSetter.h"

namespace velkor::platform {

int SystemClockSetter::RealSetRealtime(const timespec& time) {
  // errno is read only on failure, because clock_settime sets it only then.
  return clock_settime(CLOCK_REALTIME, &time) == 0 ? 0 : errno;
}

}  // namespace velkor::platform
