// SPDX-License-Identifier: MIT
#include <stdlib.h>

#include "ProcessVariable.h"

namespace velkor::testing {

// An empty value removes the variable from the C runtime's environment.
void SetProcessVariable(const char* name, const char* value) { _putenv_s(name, value != nullptr ? value : ""); }

}  // namespace velkor::testing
