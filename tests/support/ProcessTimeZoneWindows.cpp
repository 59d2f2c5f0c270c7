// SPDX-License-Identifier: MIT
#include <stdlib.h>
#include <time.h>

#include "ProcessTimeZone.h"

namespace velkor::testing {

// The C runtime reads TZ as "NAME[+|-]hh[:mm]" (a three-letter name), the zone's
// distance west of UTC as POSIX writes it.
void SetProcessTimeZone(const char* posixZone) {
  _putenv_s("TZ", posixZone != nullptr ? posixZone : "");
  _tzset();
}

}  // namespace velkor::testing
