// SPDX-License-Identifier: MIT
#include "http/StoppablePause.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace velkor::http {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

milliseconds Elapsed(Clock::time_point since) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - since);
}

TEST(StoppablePause, WaitsItsTime) {
  StopFlag stop{0};
  const auto start = Clock::now();
  StoppablePause(60, stop);
  const auto took = Elapsed(start);
  EXPECT_GE(took.count(), 60);
  EXPECT_LT(took.count(), 60 + 40);
}

TEST(StoppablePause, EndsAtOnceForZeroOrLessOrARaisedFlag) {
  StopFlag stop{0};
  auto start = Clock::now();
  StoppablePause(0, stop);
  StoppablePause(-5, stop);
  EXPECT_LT(Elapsed(start).count(), 5);
  stop = 1;
  start = Clock::now();
  StoppablePause(5000, stop);
  EXPECT_LT(Elapsed(start).count(), 5);
}

TEST(StoppablePause, EndsWithinMillisecondsOfAStopFromAnotherThread) {
  StopFlag stop{0};
  Clock::time_point raisedAt;
  std::thread stopper([&] {
    std::this_thread::sleep_for(milliseconds(50));
    raisedAt = Clock::now();
    stop = 1;
  });
  const auto start = Clock::now();
  StoppablePause(5000, stop);
  const auto ended = Clock::now();
  stopper.join();
  EXPECT_LT(Elapsed(start).count(), 1000);
  EXPECT_LT(std::chrono::duration_cast<milliseconds>(ended - raisedAt).count(), 10);
}

}  // namespace
}  // namespace velkor::http
