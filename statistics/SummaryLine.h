// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "statistics/Snapshot.h"

namespace velkor::statistics {

// The snapshot as one line of UTF-8 text with Chinese labels, without a line end: what
// the headless runner prints every few seconds and at the end of a run.
[[nodiscard]] std::string SummaryLine(const Snapshot& snapshot);

// A duration in milliseconds with one decimal ("28.1毫秒"), as the summary and the
// statistics window show round trips and reactions.
[[nodiscard]] std::string MillisecondsText(std::chrono::microseconds duration);

}  // namespace velkor::statistics
