// SPDX-License-Identifier: MIT
#include "ClockSetter.h"

namespace velkor::platform {

void SystemClockSetter::SetLocalTime(const LocalDateTime&) {}

}  // namespace velkor::platform
