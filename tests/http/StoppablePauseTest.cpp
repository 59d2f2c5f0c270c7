// SPDX-License-Identifier: MIT
#include "http/StoppablePause.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <thread>

namespace velkor::http {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// duration_cast truncates, so 59.9 ms counts as 59. This makes the lower bound below slightly
// strict rather than lenient.
milliseconds Elapsed(Clock::time_point since) { return std::chrono::duration_cast<milliseconds>(Clock::now() - since); }

TEST(StoppablePause, WaitsItsTime) {
  std::stop_source stop;
  const auto start = Clock::now();
  StoppablePause(milliseconds(60), stop.get_token());
  const auto took = Elapsed(start);
  // The lower bound proves the pause never returns before its full duration when no stop arrives.
  EXPECT_GE(took.count(), 60);
  // Not a timing figure: only that the pause ends (a loaded machine or Wine is late).
  EXPECT_LT(took.count(), 60 + 2000);
}

TEST(StoppablePause, EndsAtOnceForZeroOrLessOrAStopAlreadyRequested) {
  std::stop_source stop;
  auto start = Clock::now();
  // Zero and negative durations return without waiting; the single 5 ms bound covers both calls
  // together.
  StoppablePause(milliseconds(0), stop.get_token());
  StoppablePause(milliseconds(-5), stop.get_token());
  EXPECT_LT(Elapsed(start).count(), 5);
  stop.request_stop();
  start = Clock::now();
  // The stop is already requested before the call, so even a 5000 ms pause must return at once.
  StoppablePause(milliseconds(5000), stop.get_token());
  EXPECT_LT(Elapsed(start).count(), 5);
}

TEST(StoppablePause, EndsWithinMillisecondsOfAStopFromAnotherThread) {
  std::stop_source stop;
  Clock::time_point raisedAt;
  // raisedAt is written before request_stop and only read after join, so the main thread never
  // reads it while it is being written.
  std::thread stopper([&] {
    std::this_thread::sleep_for(milliseconds(50));
    raisedAt = Clock::now();
    stop.request_stop();
  });
  const auto start = Clock::now();
  StoppablePause(milliseconds(5000), stop.get_token());
  const auto ended = Clock::now();
  stopper.join();
  EXPECT_LT(Elapsed(start).count(), 1000);
  // The pause must end within 10 ms of the stop being raised, not merely well before its 5000 ms
  // duration.
  EXPECT_LT(std::chrono::duration_cast<milliseconds>(ended - raisedAt).count(), 10);
}

}  // namespace
}  // namespace velkor::http
