// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "platform/ClockSetter.h"

namespace velkor::platform {

// Sets the local clock from the platform's clock page (GBK text). A page without a
// valid time leaves the clock alone; nothing is reported either way.
void SyncClock(std::string_view page, ClockSetter& clock);

}  // namespace velkor::platform
