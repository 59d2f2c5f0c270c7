// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>

namespace velkor {

// 0 while work may go on, 1 when a stop is requested. One word shared by all threads,
// read afresh at every test.
using StopFlag = std::atomic<int>;

}  // namespace velkor
