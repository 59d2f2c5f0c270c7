// SPDX-License-Identifier: MIT
#include <time.h>

#include "system/LocalTime.h"

namespace velkor::system {

LocalTime LocalCalendarTime(std::time_t instant) {
  LocalTime local;
  localtime_r(&instant, &local.calendar);
  // tm_gmtoff is the offset east of UTC at that instant, so daylight saving time is included.
  local.utcOffsetSeconds = local.calendar.tm_gmtoff;
  return local;
}

}  // namespace velkor::system
