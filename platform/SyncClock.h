// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include <optional>
#include <stop_token>

#include "platform/ClockSetter.h"
#include "platform/PlatformClient.h"
#include "platform/PlatformClock.h"

namespace velkor::platform {

enum class ClockSync {
  ClockSet,      // the computer's clock now shows the platform's time
  OffsetKept,    // the clock could not be set: the platform clock keeps the offset
  NoTimeOnPage,  // the page holds no valid time: nothing changed
};

struct [[nodiscard]] ClockSyncResult {
  ClockSync outcome = ClockSync::NoTimeOnPage;
  std::chrono::seconds offset{0};  // the platform's time less the computer's, as measured
  std::string reason;              // why the clock was not set (Chinese, UTF-8)
  bool firstOffset = false;        // the offset is used for the first time: say so, once
};

// The clock page as the platform gave it, after at most three tries (a throttle answer or a
// failure is tried again after the platform client's pause); nothing when none came (then the
// reason of the last try, GBK) or when a stop came.
struct ClockPageFetch {
  std::optional<std::string> page;
  std::string reason;
  bool stopped = false;
};
[[nodiscard]] ClockPageFetch FetchClockPage(PlatformClient& platform, const std::stop_token& stop);

// The activity-log line (GBK, CR LF) for a clock page that never came: the clock stays.
[[nodiscard]] std::string ClockPageMissingLogLine(const std::string& reasonGbk);

// Reads the platform's time from the clock page, in the platform's zone, and sets the
// computer's clock to that instant. Without the right to do so (the usual case on a
// desktop), the clock is left alone and platformClock keeps the measured offset, so that
// the date stamp and the history's day are still the platform's.
ClockSyncResult SyncClock(std::string_view page, ClockSetter& setter, PlatformClock& platformClock);

// The activity-log line (GBK, CR LF) for the first OffsetKept: the clock was left alone
// and the platform's time is used. Empty for any other result.
[[nodiscard]] std::string ClockLeftAloneLogLine(const ClockSyncResult& result);

}  // namespace velkor::platform
