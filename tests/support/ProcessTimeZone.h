// SPDX-License-Identifier: MIT
#pragma once

namespace velkor::testing {

// Sets the process's own zone (TZ) to a POSIX zone text such as "CST-8", which the C
// runtimes of both systems read; nullptr goes back to the system's zone.
void SetProcessTimeZone(const char* posixZone);

}  // namespace velkor::testing
