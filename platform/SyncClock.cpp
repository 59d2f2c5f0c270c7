// SPDX-License-Identifier: MIT
#include "SyncClock.h"

namespace velkor::platform {

void SyncClock(std::string_view page, ClockSetter& clock) {
  if (const auto time = ReadClockPage(page)) clock.SetLocalTime(*time);
}

}  // namespace velkor::platform
