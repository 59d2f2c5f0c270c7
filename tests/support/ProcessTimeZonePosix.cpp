// SPDX-License-Identifier: MIT
#include <stdlib.h>
#include <time.h>

#include "ProcessTimeZone.h"

namespace velkor::testing {

// tzset makes the C runtime read TZ again at once, so later local-time conversions use the new
// zone.
void SetProcessTimeZone(const char* posixZone) {
  if (posixZone != nullptr) {
    ::setenv("TZ", posixZone, 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

}  // namespace velkor::testing
