// SPDX-License-Identifier: MIT
#include "statistics/Clock.h"

namespace velkor::statistics {

const Clock& ProcessSteadyClock() {
  static const SteadyClock clock;
  return clock;
}

}  // namespace velkor::statistics
