// SPDX-License-Identifier: MIT
#pragma once

namespace velkor::testing {

// Sets one variable of the process's environment as the C runtime of either system reads
// it (getenv); nullptr removes it.
void SetProcessVariable(const char* name, const char* value);

}  // namespace velkor::testing
