// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>

namespace velkor::system {

// An instant on the calendar of the process's own zone, with that zone's distance from
// UTC at the instant (east positive: +28800 in China).
struct LocalTime {
  std::tm calendar{};
  long utcOffsetSeconds = 0;
};

// localtime_r on Linux, localtime_s on Windows: both safe to call from several threads.
[[nodiscard]] LocalTime LocalCalendarTime(std::time_t instant);

}  // namespace velkor::system
