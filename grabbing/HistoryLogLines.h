// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "grabbing/PublisherHistory.h"

// The activity-log lines (GBK, ending in CR LF) that tell the user what happened to the
// day's history file. The engine writes them in red; the headless runner prints them.
namespace velkor::grabbing {

// The line for a load that found today's file unreadable; empty when there is nothing
// to say (the file was read, or there was none).
[[nodiscard]] std::string HistoryLoadLogLine(const HistoryLoadReport& report);

// The line for a failed save; empty when the save succeeded.
[[nodiscard]] std::string HistorySaveLogLine(const HistorySaveReport& report);

}  // namespace velkor::grabbing
