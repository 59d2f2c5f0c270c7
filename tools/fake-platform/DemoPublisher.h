// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "tools/fake-platform/FakePlatform.h"

// The demo's life on the fake platform: new tasks all the time (publishers from a list,
// deposits across the price zones, every praise mode, some already taken, a few that
// refuse the user), and a competitor who takes some of them after a while.
namespace velkor::fake {

struct DemoOptions {
  std::chrono::milliseconds publishInterval{1500};  // one new task this often
  std::chrono::milliseconds competitorMin{800};     // a competitor takes a task this long
  std::chrono::milliseconds competitorMax{6000};    // ... to this long after it appeared
  double takenShare = 0.15;       // published already taken ("已被接手")
  double competitorShare = 0.35;  // of the open ones: a competitor will take it
  double lostShare = 0.08;        // of the open ones: any accept loses (a competitor was quicker)
  double refusedShare = 0.02;     // of the open ones: the platform refuses the user (which stops the client's scan)
  std::size_t keepTasks = 60;     // older tasks are removed beyond this many
  int initialTasks = 12;          // published at once by the constructor
  unsigned seed = 0;              // 0: a random seed
  bool start = true;              // false: no thread; call PublishOne() by hand
};

class DemoPublisher {
 public:
  DemoPublisher(FakePlatform& platform, DemoOptions options = {});
  ~DemoPublisher();  // stops and joins
  DemoPublisher(const DemoPublisher&) = delete;
  DemoPublisher& operator=(const DemoPublisher&) = delete;

  // Publishes one task now (and schedules its competitor, if it gets one); returns its id.
  int PublishOne();
  // Lets the competitor take every task whose time has come by `now`.
  void RunCompetitor(std::chrono::steady_clock::time_point now);

 private:
  struct Race {
    std::chrono::steady_clock::time_point when;
    int taskId;
  };
  void Run();
  TaskSpec MakeTask();

  FakePlatform& m_platform;
  DemoOptions m_options;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stop = false;
  std::mt19937 m_random;
  std::vector<Race> m_races;
  std::vector<int> m_published;
  std::thread m_thread;
};

}  // namespace velkor::fake
