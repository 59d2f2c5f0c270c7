// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "grabbing/DateStamp.h"
#include "http/RequestEngine.h"
#include "platform/PlatformClient.h"
#include "platform/PlatformTimeZone.h"

namespace velkor::engine {

// The longest fixed delay (`Settings::delaySeconds`, --delay) the work accepts: an hour.
inline constexpr int kMaxDelaySeconds = 3600;

// The waits of the work; the program uses the platform's figures, tests shrink them.
struct Pacing {
  std::chrono::milliseconds throttlePause{2000};   // after a throttle answer (login, smart pacing, accept)
  std::chrono::milliseconds perDelaySecond{1000};  // one second of Settings::delaySeconds (fixed-delay pacing)
  std::chrono::milliseconds idlePassPause{50};     // a scan pass that had nothing to fetch
  platform::BackOffFigures failureBackOff;         // after the platform failed: 0.5 s, doubling up to 30 s
  std::chrono::milliseconds stallTimeout{10000};   // no byte for this long ends a request that decides nothing
  std::chrono::milliseconds claimRetryWait{2000};  // before an order is asked for again (then twice as long)
  std::chrono::milliseconds historyRetryEvery{30000};  // between two tries to save records owed

  [[nodiscard]] platform::ExchangeFigures Exchanges() const {
    return platform::ExchangeFigures{failureBackOff, throttlePause, stallTimeout};
  }
};

// How one engine is set up: where the platform is, where its files live, how long a
// request may take and how it paces itself.
struct EngineConfig {
  std::string baseUrl;                 // PlatformBaseUrl, e.g. "http://127.0.0.1:18080", no trailing "/"
  std::filesystem::path runDirectory;  // holds LOG/ with the day's publisher history
  http::RequestOptions request;        // the program's 90 s time-out and 10 s accept grace; short in tests
  Pacing pacing;
  // The zone in which the platform shows its times (its clock page, its days); nothing: the
  // build's zone (Asia/Shanghai unless built otherwise).
  std::optional<platform::PlatformTimeZone> platformZone;
  // The day of the list URLs and the history; empty: the platform's day from the platform's
  // clock (the computer's clock plus the offset kept when it could not be set). Tests inject one.
  grabbing::DateSource today;
};

}  // namespace velkor::engine
