// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "statistics/Snapshot.h"

namespace velkor::statistics {

// The media type of the Prometheus text exposition format, version 0.0.4.
inline constexpr const char* kPrometheusContentType = "text/plain; version=0.0.4; charset=utf-8";

// The snapshot in the Prometheus text exposition format: every family with its # HELP
// and # TYPE lines, names prefixed velkor_, counters ending in _total, durations in
// seconds, the round trip and the reaction as histograms with the fixed buckets of
// kExportBoundsMicros (so that a fleet's buckets add up). No label names the account:
// the scrape configuration adds it. Ends with a line feed.
[[nodiscard]] std::string PrometheusText(const Snapshot& snapshot);

}  // namespace velkor::statistics
