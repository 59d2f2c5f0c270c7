// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <stop_token>

namespace velkor::http {

// Waits the given time, or less when a stop is requested meanwhile; 0 or less returns at
// once. Sleeps on a condition variable that the stop request wakes: no polling, and a
// stop is seen at once.
void StoppablePause(std::chrono::milliseconds duration, std::stop_token stop);

}  // namespace velkor::http
