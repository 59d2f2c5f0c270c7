// SPDX-License-Identifier: MIT
// The counters of a run on a clock the test moves: what each call counts, the rate of the
// last ten seconds, the plot's points, and exact totals when several threads count at once.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "statistics/RunStatistics.h"
#include "support/ManualClock.h"

namespace velkor::statistics {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;
using velkor::testing::ManualClock;

TEST(RunStatisticsTest, EachCallCountsItsOwnFigure) {
  ManualClock clock;
  RunStatistics stats(clock);
  stats.RecordPoll(PollResult::Page, milliseconds(30));
  stats.RecordPoll(PollResult::Page, milliseconds(30));
  stats.RecordPoll(PollResult::Throttled, milliseconds(20));
  stats.RecordPoll(PollResult::Failed, seconds(90));
  stats.RecordPoll(PollResult::Cut, milliseconds(500));
  stats.RecordBackoff(milliseconds(2000));
  stats.RecordBackoff(milliseconds(1500));
  stats.RecordBackoff(milliseconds(-3));
  stats.RecordTaskSeen(20);
  stats.RecordTaskSeen();
  stats.RecordTaskOffered();
  stats.RecordTaskOffered();
  stats.RecordTaskJudged();
  stats.RecordTaskJudged();
  stats.RecordTaskJudged();
  stats.RecordRefused(Rule::Blacklist);
  stats.RecordRefused(Rule::DailyLimit);
  stats.RecordRefused(Rule::DailyLimit);
  stats.RecordRefused(Rule::DepositRange);
  stats.RecordRefused(Rule::DepositRange);
  stats.RecordRefused(Rule::DepositRange);
  for (int i = 0; i < 5; ++i) stats.RecordAcceptRequest();
  stats.RecordAcceptOutcome(AcceptOutcome::Won);
  stats.RecordAcceptOutcome(AcceptOutcome::Lost);
  stats.RecordAcceptOutcome(AcceptOutcome::Lost);
  stats.RecordAcceptOutcome(AcceptOutcome::Unknown);
  stats.RecordReaction(milliseconds(40));
  stats.SetPacing(milliseconds(25), 33.5);
  clock.Advance(seconds(2));

  const Snapshot s = stats.TakeSnapshot();
  EXPECT_EQ(s.elapsed, seconds(2));
  EXPECT_EQ(s.polls, 5u);
  EXPECT_EQ(s.throttlePages, 1u);
  EXPECT_EQ(s.transportFailures, 1u);
  EXPECT_EQ(s.backoff, milliseconds(3500));
  EXPECT_EQ(s.tasksSeen, 21u);
  EXPECT_EQ(s.tasksOffered, 2u);
  EXPECT_EQ(s.tasksJudged, 3u);
  EXPECT_EQ(s.refused[RuleIndex(Rule::Blacklist)], 1u);
  EXPECT_EQ(s.refused[RuleIndex(Rule::DailyLimit)], 2u);
  EXPECT_EQ(s.refused[RuleIndex(Rule::DepositRange)], 3u);
  EXPECT_EQ(s.acceptRequests, 5u);
  EXPECT_EQ(s.won, 1u);
  EXPECT_EQ(s.lost, 2u);
  EXPECT_EQ(s.unknown, 1u);
  EXPECT_EQ(s.reaction.count, 1u);
  EXPECT_EQ(s.pacingGap, milliseconds(25));
  EXPECT_EQ(s.pacingLearnedRate, 33.5);
  EXPECT_DOUBLE_EQ(s.pollsPerSecondRun, 2.5);
  // A request without an answer has no round trip: the 90 s time-out must not count, nor
  // the time until a stop cut one short.
  EXPECT_EQ(s.roundTrip.count, 3u);
  EXPECT_EQ(s.roundTrip.sum, milliseconds(80));
  EXPECT_LT(s.roundTrip.p95, milliseconds(31));
}

// Polls at a given rate during a span of the run, evenly spread within each second.
void PollFor(RunStatistics& stats, ManualClock& clock, int secondsLong, int perSecond) {
  for (int s = 0; s < secondsLong; ++s) {
    for (int i = 0; i < perSecond; ++i) {
      stats.RecordPoll(PollResult::Page, milliseconds(30));
      clock.Advance(std::chrono::nanoseconds(seconds(1)) / perSecond);
    }
    if (perSecond == 0) clock.Advance(seconds(1));
  }
}

TEST(RunStatisticsTest, RateOfTheLastTenSecondsFollowsTheClock) {
  ManualClock clock;
  RunStatistics stats(clock);

  // Second 0 is not over: the run's own rate stands in.
  clock.Advance(milliseconds(500));
  stats.RecordPoll(PollResult::Page, milliseconds(30));
  stats.RecordPoll(PollResult::Page, milliseconds(30));
  EXPECT_DOUBLE_EQ(stats.TakeSnapshot().pollsPerSecondLast10s, 4.0);
  clock.Advance(milliseconds(500));

  // Seconds 1..19 at 5 polls a second (second 0 had 2).
  PollFor(stats, clock, 19, 5);
  // 20.0 s: the window is seconds 10..19.
  EXPECT_DOUBLE_EQ(stats.TakeSnapshot().pollsPerSecondLast10s, 5.0);

  // Seconds 20..24 without a poll (a back-off): half of the window is empty.
  PollFor(stats, clock, 5, 0);
  clock.Advance(milliseconds(999));
  Snapshot s = stats.TakeSnapshot();
  EXPECT_DOUBLE_EQ(s.pollsPerSecondLast10s, 2.5);
  EXPECT_EQ(s.polls, 97u);
  EXPECT_NEAR(s.pollsPerSecondRun, 97.0 / 25.999, 1e-9);

  // Seconds 26..27 at 20 a second; at 28 s the window holds 18..27. Then nothing until
  // 41 s: the window empties.
  clock.Advance(milliseconds(1));
  PollFor(stats, clock, 2, 20);
  EXPECT_DOUBLE_EQ(stats.TakeSnapshot().pollsPerSecondLast10s, (2 * 5 + 6 * 0 + 2 * 20) / 10.0);
  clock.Advance(seconds(13));
  EXPECT_DOUBLE_EQ(stats.TakeSnapshot().pollsPerSecondLast10s, 0.0);
}

TEST(RunStatisticsTest, EarlyInTheRunTheWindowIsTheWholeSecondsSoFar) {
  ManualClock clock;
  RunStatistics stats(clock);
  PollFor(stats, clock, 3, 4);  // 12 polls in seconds 0..2
  clock.Advance(milliseconds(300));
  stats.RecordPoll(PollResult::Page, milliseconds(30));  // in second 3, not yet in the window
  EXPECT_DOUBLE_EQ(stats.TakeSnapshot().pollsPerSecondLast10s, 4.0);
}

TEST(RunStatisticsTest, ABurstLeavesTheWindowTenSecondsLater) {
  ManualClock clock;
  RunStatistics stats(clock);
  for (int i = 0; i < 100; ++i) stats.RecordPoll(PollResult::Page, milliseconds(1));
  clock.Advance(seconds(10) + milliseconds(500));
  EXPECT_DOUBLE_EQ(stats.TakeSnapshot().pollsPerSecondLast10s, 10.0);
  clock.Advance(milliseconds(500));
  EXPECT_DOUBLE_EQ(stats.TakeSnapshot().pollsPerSecondLast10s, 0.0);
}

TEST(RunStatisticsTest, PlotHasOnePointPerSecondWithPollsAndWinsSoFar) {
  ManualClock clock;
  RunStatistics stats(clock);
  PollFor(stats, clock, 2, 4);                    // seconds 0, 1: 4 a second
  stats.RecordAcceptOutcome(AcceptOutcome::Won);  // at 2.0 s
  PollFor(stats, clock, 1, 8);                    // second 2
  PollFor(stats, clock, 3, 0);                    // seconds 3..5: nothing
  stats.RecordAcceptOutcome(AcceptOutcome::Won);
  stats.RecordAcceptOutcome(AcceptOutcome::Lost);
  clock.Advance(milliseconds(700));
  const Snapshot s = stats.TakeSnapshot();

  const std::vector<SeriesPoint> expected = {
      {1, 4, 0}, {2, 4, 0}, {3, 8, 1}, {4, 0, 1}, {5, 0, 1}, {6, 0, 1},
  };
  ASSERT_EQ(s.series.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(s.series[i].seconds, expected[i].seconds) << i;
    EXPECT_EQ(s.series[i].pollsPerSecond, expected[i].pollsPerSecond) << i;
    EXPECT_EQ(s.series[i].wins, expected[i].wins) << i;
  }
  EXPECT_EQ(s.won, 2u);  // the second win came at 6.0 s, after the sample of second 6
}

TEST(RunStatisticsTest, ALongRunKeepsTheWholeRunInABoundedPlot) {
  ManualClock clock;
  RunStatistics stats(clock, 8);
  // Second s has s polls, for 40 seconds.
  for (int s = 0; s < 40; ++s) {
    for (int i = 0; i < s; ++i) stats.RecordPoll(PollResult::Page, milliseconds(1));
    if (s == 17) stats.RecordAcceptOutcome(AcceptOutcome::Won);
    clock.Advance(seconds(1));
  }
  const Snapshot s = stats.TakeSnapshot();
  // Samples at 0, 8, 16, 24, 32, 40 (step 8): the step doubled twice to keep at most 8.
  ASSERT_EQ(s.series.size(), 5u);
  for (std::size_t i = 0; i < s.series.size(); ++i) {
    const int from = static_cast<int>(i) * 8;
    // The polls of seconds from..from+7 averaged: from + 3.5.
    EXPECT_EQ(s.series[i].seconds, from + 8);
    EXPECT_DOUBLE_EQ(s.series[i].pollsPerSecond, from + 3.5) << i;
    EXPECT_EQ(s.series[i].wins, from + 8 > 17 ? 1u : 0u) << i;
  }
}

TEST(RunStatisticsTest, AFinishedRunKeepsTheFiguresOfItsEnd) {
  ManualClock clock;
  RunStatistics stats(clock);
  PollFor(stats, clock, 12, 5);
  stats.RecordAcceptOutcome(AcceptOutcome::Won);
  clock.Advance(milliseconds(500));
  stats.Finish();
  const Snapshot atEnd = stats.TakeSnapshot();
  clock.Advance(std::chrono::minutes(10));
  stats.Finish();  // a second end does not move it
  const Snapshot later = stats.TakeSnapshot();
  EXPECT_EQ(later.elapsed, milliseconds(12'500));
  EXPECT_EQ(later.elapsed, atEnd.elapsed);
  EXPECT_DOUBLE_EQ(later.pollsPerSecondRun, 60 / 12.5);
  EXPECT_DOUBLE_EQ(later.pollsPerSecondLast10s, 5.0);
  ASSERT_EQ(later.series.size(), 12u);
  EXPECT_EQ(later.series.size(), atEnd.series.size());
  EXPECT_EQ(later.series.back().wins, 0u);  // the win came within second 12, not yet sampled
  EXPECT_EQ(later.won, 1u);
}

TEST(RunStatisticsTest, CountsFromSeveralThreadsAddUpExactly) {
  ManualClock clock;
  RunStatistics stats(clock, 16);
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  std::atomic<bool> counting{true};
  std::thread ticker([&] {
    // The clock moves and snapshots are taken while the threads count.
    while (counting.load()) {
      clock.Advance(milliseconds(7));
      (void)stats.TakeSnapshot();
    }
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&stats, t] {
      for (int i = 0; i < kRounds; ++i) {
        stats.RecordPoll(i % 10 == 0 ? PollResult::Throttled : PollResult::Page, microseconds(100 + t));
        stats.RecordTaskSeen(3);
        stats.RecordRefused(static_cast<Rule>(i % 3));
        stats.RecordAcceptRequest();
        if (i % 100 == 0) stats.RecordAcceptOutcome(AcceptOutcome::Won);
        stats.RecordReaction(microseconds(50));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  counting = false;
  ticker.join();
  // Far enough on that a sample of the plot, whatever its step now, follows the last poll.
  clock.Advance(std::chrono::hours(300));

  const Snapshot s = stats.TakeSnapshot();
  const std::uint64_t n = std::uint64_t{kThreads} * kRounds;
  EXPECT_EQ(s.polls, n);
  EXPECT_EQ(s.throttlePages, n / 10);
  EXPECT_EQ(s.tasksSeen, 3 * n);
  EXPECT_EQ(s.refused[0] + s.refused[1] + s.refused[2], n);
  EXPECT_EQ(s.acceptRequests, n);
  EXPECT_EQ(s.won, n / 100);
  EXPECT_EQ(s.roundTrip.count, n);
  EXPECT_EQ(s.reaction.count, n);
  EXPECT_EQ(s.reaction.sum, microseconds(50) * static_cast<std::int64_t>(n));
  // The plot's points add up to every poll and end with every win.
  ASSERT_FALSE(s.series.empty());
  double plotted = 0;
  double previousSecond = 0;
  for (const SeriesPoint& point : s.series) {
    plotted += point.pollsPerSecond * (point.seconds - previousSecond);
    previousSecond = point.seconds;
  }
  EXPECT_DOUBLE_EQ(plotted, static_cast<double>(n));
  EXPECT_EQ(s.series.back().wins, n / 100);
}

}  // namespace
}  // namespace velkor::statistics
