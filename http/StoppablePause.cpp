// SPDX-License-Identifier: MIT
#include "StoppablePause.h"

#include <condition_variable>
#include <mutex>

namespace velkor::http {

void StoppablePause(std::chrono::milliseconds duration, std::stop_token stop) {
  if (duration <= std::chrono::milliseconds::zero()) return;
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // Only the stop request or the time's end may end the wait; spurious wake-ups go back to sleep.
  (void)wake.wait_for(lock, stop, duration, [] { return false; });
}

}  // namespace velkor::http
