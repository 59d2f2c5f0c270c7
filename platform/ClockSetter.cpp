// SPDX-License-Identifier: MIT
#include "ClockSetter.h"

#include <ctime>

namespace velkor::platform {

void SystemClockSetter::SetLocalTime(const LocalDateTime& time) {
  std::tm local{};
  local.tm_year = time.year - 1900;
  local.tm_mon = time.month - 1;
  local.tm_mday = time.day;
  local.tm_hour = time.hour;
  local.tm_min = time.minute;
  local.tm_sec = time.second;
  local.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&local);
  if (seconds == static_cast<std::time_t>(-1)) return;
  const timespec now{seconds, 0};
  // Without the right to set the time this fails; the work goes on with the clock as it was.
  (void)clock_settime(CLOCK_REALTIME, &now);
}

}  // namespace velkor::platform
