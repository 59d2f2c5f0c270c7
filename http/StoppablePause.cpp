// SPDX-License-Identifier: MIT
#include "StoppablePause.h"

#include <algorithm>
#include <thread>

namespace velkor::http {

void StoppablePause(int ms, const StopFlag& stop) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  constexpr auto kSlice = std::chrono::milliseconds(1);
  for (;;) {
    if (stop.load() == 1) return;
    const auto now = Clock::now();
    if (now >= end) return;
    std::this_thread::sleep_for(std::min<Clock::duration>(kSlice, end - now));
  }
}

}  // namespace velkor::http
