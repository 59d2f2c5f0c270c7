// SPDX-License-Identifier: MIT
// --stats: a summary line of a fresh snapshot at each beat, and nothing after the stop.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "statistics/PeriodicSummary.h"
#include "statistics/SummaryLine.h"

namespace velkor::statistics {
namespace {

// The factory numbers its snapshots 1, 2, 3…, so line i must be the summary of the snapshot with
// i+1 polls. Equal counts of snapshots and lines show that no snapshot is taken without its line
// being written, including after Stop.
TEST(PeriodicSummaryTest, WritesALineOfAFreshSnapshotEachBeatUntilStopped) {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::string> lines;
  std::uint64_t asked = 0;
  PeriodicSummary summary(
      std::chrono::milliseconds(10),
      [&] {
        Snapshot s;
        // Read by the test only after Stop, so it needs no lock.
        s.polls = ++asked;  // called on the summary's thread only
        return s;
      },
      [&](const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
        arrived.notify_all();
      });
  {
    std::unique_lock lock(mutex);
    // The 10 s bound makes a stuck summary thread fail the test instead of hanging it.
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return lines.size() >= 3; }));
  }
  // Lines are counted only after Stop returns, so the count cannot grow while it is checked.
  summary.Stop();
  std::lock_guard lock(mutex);
  const std::size_t written = lines.size();
  for (std::size_t i = 0; i < written; ++i) {
    Snapshot expected;
    expected.polls = i + 1;
    EXPECT_EQ(lines[i], SummaryLine(expected)) << i;
  }
  EXPECT_EQ(asked, written);
}

// With a one-hour beat, leaving the scope must end the summary without waiting for a beat and
// without writing a line. The 30 s bound is far below the hour.
TEST(PeriodicSummaryTest, StopDoesNotWaitForTheNextBeat) {
  int written = 0;
  const auto before = std::chrono::steady_clock::now();
  {
    PeriodicSummary summary(
        std::chrono::hours(1), [] { return Snapshot{}; }, [&](const std::string&) { ++written; });
  }
  EXPECT_EQ(written, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
}

}  // namespace
}  // namespace velkor::statistics
