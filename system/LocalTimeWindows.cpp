// SPDX-License-Identifier: MIT
#include <time.h>

#include "system/LocalTime.h"

namespace velkor::system {

// The C runtime's tm has no offset: it is the local calendar read back as if it were UTC,
// less the instant.
LocalTime LocalCalendarTime(std::time_t instant) {
  LocalTime local;
  localtime_s(&local.calendar, &instant);
  std::tm asUtc = local.calendar;
  local.utcOffsetSeconds = static_cast<long>(_mkgmtime(&asUtc) - instant);
  return local;
}

}  // namespace velkor::system
