// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "statistics/Snapshot.h"

namespace velkor::statistics {

// The media type of the Prometheus text exposition format, version 0.0.4.
inline constexpr const char* kPrometheusContentType = "text/plain; version=0.0.4; charset=utf-8";

// The snapshot in the Prometheus text exposition format: every family with its # HELP
// and # TYPE lines, names prefixed velkor_, counters ending in _total, durations in
// seconds, the round trip and the reaction as summaries with the 0.5 and 0.95 quantiles
// (NaN while nothing was measured). Ends with a line feed.
[[nodiscard]] std::string PrometheusText(const Snapshot& snapshot);

}  // namespace velkor::statistics
