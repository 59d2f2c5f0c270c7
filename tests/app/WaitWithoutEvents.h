// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <thread>

namespace velkor::app::testing {

// Waits, at most about a second, for condition while the main thread runs no events: what
// another thread gets done without the main thread.
template <class Condition>
bool TrueWithoutEvents(Condition condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return condition();
}

}  // namespace velkor::app::testing
