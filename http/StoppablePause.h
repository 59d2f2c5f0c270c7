// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

#include "http/StopFlag.h"

namespace velkor::http {

// Waits ms milliseconds, or less when stop becomes 1 meanwhile. 0 or less returns at
// once. Sleeps in slices of about a millisecond: never a busy spin, and a stop is seen
// within a few milliseconds.
void StoppablePause(int ms, const StopFlag& stop);

}  // namespace velkor::http
