// SPDX-License-Identifier: MIT
#include <stdlib.h>

#include "ProcessVariable.h"

namespace velkor::testing {

void SetProcessVariable(const char* name, const char* value) {
  // The last argument, 1, overwrites an existing value. nullptr unsets the variable instead.
  if (value != nullptr) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

}  // namespace velkor::testing
