// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

#include "statistics/Clock.h"
#include "statistics/LatencyHistogram.h"
#include "statistics/RateSeries.h"
#include "statistics/Snapshot.h"

namespace velkor::statistics {

// How a list-page request ended: a page (any page that is not the throttle page), the
// throttle page, no answer at all (connection refused, reset, timed out), or cut short by
// the work's stop after it went out (the platform may have seen it: a poll, nothing more).
enum class PollResult { Page, Throttled, Failed, Cut };

// The counters of one run, from the moment the object is made. Every Record call may come
// from any thread; each is a few relaxed atomic adds and a clock read, without a lock,
// except that the first poll or win of a new second takes a lock to note the totals at
// that second (once a second at most). Snapshot() may be taken from any thread at any time.
class RunStatistics {
 public:
  explicit RunStatistics(const Clock& clock = ProcessSteadyClock(),
                         std::size_t plotCapacity = RateSeries::kDefaultCapacity);
  RunStatistics(const RunStatistics&) = delete;
  RunStatistics& operator=(const RunStatistics&) = delete;

  // The clock's time, for measuring a round trip or a reaction on the same clock.
  [[nodiscard]] Clock::TimePoint Now() const { return m_clock.Now(); }

  // One list-page request; roundTrip is from sending it to the end of its answer and is
  // counted for Page and Throttled only.
  void RecordPoll(PollResult result, std::chrono::microseconds roundTrip);
  // Time spent waiting after a throttle page (the back-off pause or the fixed delay).
  void RecordBackoff(std::chrono::microseconds waited);

  void RecordTaskSeen(std::uint64_t count = 1);
  void RecordTaskOffered();
  void RecordTaskJudged();
  void RecordRefused(Rule rule);
  void RecordAcceptRequest();
  void RecordAcceptOutcome(AcceptOutcome outcome);
  // From the arrival of the list page that first showed the task waiting to the arrival
  // of the accept's answer.
  void RecordReaction(std::chrono::microseconds reaction);

  // One save of the day's publisher history file that failed (each attempt counts).
  void RecordHistorySaveFailure();

  // The adaptive pacing's current gap between polls and the rate it has learned.
  void SetPacing(std::chrono::microseconds gap, double learnedRate);

  // The run has ended: from now on snapshots are taken at this moment, so the elapsed
  // time, the rates and the plot of a finished run stay as they were at its end.
  // Later calls do not move the end.
  void Finish();

  [[nodiscard]] Snapshot TakeSnapshot() const;

 private:
  // The clock's time, or the end of the run once it is finished.
  [[nodiscard]] Clock::TimePoint SnapshotTime() const;
  [[nodiscard]] std::int64_t SecondOfRun(Clock::TimePoint now) const;
  // Notes the totals at the whole seconds passed since the last note; before counting
  // a poll or a win, so that the totals at a second never hold events after it.
  void NoteSecondsUpTo(std::int64_t second) const;

  const Clock& m_clock;
  const Clock::TimePoint m_start;
  const std::chrono::system_clock::time_point m_startedAt;

  std::atomic<std::uint64_t> m_polls{0};
  std::atomic<std::uint64_t> m_throttlePages{0};
  std::atomic<std::int64_t> m_backoffMicros{0};
  std::atomic<std::uint64_t> m_transportFailures{0};
  std::atomic<std::uint64_t> m_tasksSeen{0};
  std::atomic<std::uint64_t> m_tasksOffered{0};
  std::atomic<std::uint64_t> m_tasksJudged{0};
  std::array<std::atomic<std::uint64_t>, kRuleCount> m_refused{};
  std::atomic<std::uint64_t> m_acceptRequests{0};
  std::atomic<std::uint64_t> m_won{0};
  std::atomic<std::uint64_t> m_lost{0};
  std::atomic<std::uint64_t> m_unknown{0};
  std::atomic<std::uint64_t> m_historySaveFailures{0};
  std::atomic<std::int64_t> m_pacingGapMicros{0};
  std::atomic<double> m_pacingLearnedRate{0};
  std::atomic<bool> m_finished{false};
  std::atomic<Clock::TimePoint::rep> m_finishedAfter{0};  // since m_start

  LatencyHistogram m_roundTrip;
  LatencyHistogram m_reaction;

  // The next whole second whose totals are not yet noted; read without the lock on the
  // poll path, written under it.
  mutable std::atomic<std::int64_t> m_nextSecond{0};
  mutable std::mutex m_seriesMutex;
  mutable RateSeries m_series;
};

}  // namespace velkor::statistics
