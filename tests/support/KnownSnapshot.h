// SPDX-License-Identifier: MIT
#pragma once

#include "statistics/Snapshot.h"

namespace velkor::testing {

// A run of ten minutes with every figure set to a different value, so that a figure shown
// in the place of another is caught.
inline statistics::Snapshot KnownSnapshot() {
  using std::chrono::microseconds;
  statistics::Snapshot s;
  s.started = std::chrono::system_clock::time_point(microseconds(1'700'000'000'250'000));
  s.elapsed = microseconds(605'250'000);
  s.working = true;
  s.polls = 18000;
  s.pollsPerSecondLast10s = 31.04;
  s.pollsPerSecondRun = 29.74;
  s.throttlePages = 3;
  s.backoff = microseconds(6'000'000);
  s.transportFailures = 1;
  s.tasksSeen = 820;
  s.tasksOffered = 40;
  s.tasksJudged = 38;
  s.refused = {2, 3, 5};
  s.acceptRequests = 28;
  s.won = 20;
  s.lost = 7;
  s.unknown = 1;
  s.historySaveFailures = 9;
  s.roundTrip = {17999, microseconds(505'000'000), microseconds(28'130), microseconds(41'000),
                 {0, 0, 0, 0, 9000, 8500, 400, 99, 0, 0, 0, 0, 0, 0}};
  s.reaction = {28, microseconds(1'120'000), microseconds(35'200), microseconds(60'300),
                {0, 0, 0, 0, 0, 20, 7, 1, 0, 0, 0, 0, 0, 0}};
  s.series = {{1, 30, 0}, {2, 31, 0}, {3, 29, 1}};
  return s;
}

}  // namespace velkor::testing
