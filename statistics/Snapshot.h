// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velkor::statistics {

// The rules that can refuse a task, in the order they are applied.
enum class Rule { Blacklist, DailyLimit, DepositRange };
inline constexpr std::size_t kRuleCount = 3;

// What became of one accept: the task is ours, somebody else has it, or no answer came
// that tells (the request failed or timed out).
enum class AcceptOutcome { Won, Lost, Unknown };

// The upper bounds of the buckets a duration is exported in (Prometheus's "le", here in
// microseconds): from 1 ms to 10 s, fixed, so that the buckets of many runners add up.
inline constexpr std::array<std::int64_t, 13> kExportBoundsMicros{
    1'000, 2'500, 5'000, 10'000, 25'000, 50'000, 100'000, 250'000, 500'000, 1'000'000, 2'500'000, 5'000'000, 10'000'000};

// Median and 95th percentile of a set of durations. The percentiles are read from
// log-scale buckets: exact below 32 µs, otherwise within 3.2 % of the true value.
struct LatencySummary {
  std::uint64_t count = 0;
  std::chrono::microseconds sum{0};
  std::chrono::microseconds median{0};  // 0 when count is 0
  std::chrono::microseconds p95{0};
  // How many durations fell in each export bucket: [i] those above bound i-1 and at most
  // bound i (kExportBoundsMicros), the last those above the largest bound. Not cumulative.
  std::array<std::uint64_t, kExportBoundsMicros.size() + 1> exportBuckets{};
};

// One point of the plot: the polls per second over the step that ends at `seconds`
// after the start of the run, and the tasks won up to then.
struct SeriesPoint {
  double seconds = 0;
  double pollsPerSecond = 0;
  std::uint64_t wins = 0;
};

// The counters of one run at one moment. Each figure is read on its own, without a lock,
// so two figures taken while the run goes on may be one event apart.
struct Snapshot {
  std::chrono::system_clock::time_point started{};  // the run's start on the wall clock; the epoch before any run
  std::chrono::microseconds elapsed{0};             // since the run began
  bool working = false;        // the run goes on (the scan has not ended)
  bool targetReached = false;  // the work ended because the grabbed count reached the target

  std::uint64_t polls = 0;  // list-page requests sent
  double pollsPerSecondLast10s = 0;
  double pollsPerSecondRun = 0;
  std::uint64_t throttlePages = 0;
  std::chrono::microseconds backoff{0};  // time spent waiting after throttle pages
  std::uint64_t transportFailures = 0;

  std::uint64_t tasksSeen = 0;                      // tasks cut from list pages, every status, every sighting
  std::uint64_t tasksOffered = 0;                   // waiting tasks offered to the praise modes
  std::uint64_t tasksJudged = 0;                    // judgements (one per matching praise mode)
  std::array<std::uint64_t, kRuleCount> refused{};  // indexed by Rule
  std::uint64_t acceptRequests = 0;
  std::uint64_t won = 0;
  std::uint64_t lost = 0;
  std::uint64_t unknown = 0;
  std::uint64_t historySaveFailures = 0;  // saves of the day's publisher history that failed

  LatencySummary roundTrip;  // list requests that got an answer
  LatencySummary reaction;   // first sight of a waiting task -> the accept's answer

  // Held for the adaptive pacing, which sets them; 0 while it does not.
  std::chrono::microseconds pacingGap{0};
  double pacingLearnedRate = 0;  // polls per second

  std::vector<SeriesPoint> series;  // oldest first
};

[[nodiscard]] constexpr std::size_t RuleIndex(Rule rule) { return static_cast<std::size_t>(rule); }

}  // namespace velkor::statistics
