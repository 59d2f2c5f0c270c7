// SPDX-License-Identifier: MIT
// What counting costs the poll path: nanoseconds per poll for the calls the scan loop
// makes once per list page (RecordPoll with its round trip, RecordTaskSeen with the
// page's task count), against a bare read of the steady clock, which the loop makes
// anyway to time its request. Then the same while another thread takes a snapshot every
// millisecond (a statistics window refreshes once a second), and with two threads
// counting at once (the program has one; the worst case of shared cache lines).
// Reported as ns per poll and as a share of a 30 ms poll. Not a test: prints, exits 0.
//
//   bench_statistics_cost [--polls N]   (default 20,000,000)

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "statistics/RunStatistics.h"

namespace {

using Clock = std::chrono::steady_clock;
using velkor::statistics::PollResult;
using velkor::statistics::RunStatistics;

// Keeps the compiler from dropping a loop whose result is not used.
std::atomic<std::int64_t> g_sink{0};

template <typename Body>
double NanosecondsPerPoll(long polls, Body body) {
  const auto start = Clock::now();
  for (long i = 0; i < polls; ++i) body(i);
  const auto end = Clock::now();
  return std::chrono::duration<double, std::nano>(end - start).count() / static_cast<double>(polls);
}

void Report(const char* name, double nanoseconds) {
  constexpr double kPollNanoseconds = 30e6;
  std::printf("%-52s %8.1f ns/poll  %.5f %% of a 30 ms poll\n", name, nanoseconds,
              100.0 * nanoseconds / kPollNanoseconds);
}

}  // namespace

int main(int argc, char** argv) {
  long polls = 20'000'000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--polls") == 0) polls = std::atol(argv[i + 1]);
  }

  const double clockOnly = NanosecondsPerPoll(
      polls, [](long) { g_sink.fetch_add(Clock::now().time_since_epoch().count() & 1, std::memory_order_relaxed); });
  Report("reference: one steady_clock read", clockOnly);

  {
    RunStatistics stats;
    const double counted = NanosecondsPerPoll(polls, [&](long i) {
      stats.RecordPoll(PollResult::Page, std::chrono::microseconds(25'000 + (i & 1023)));
      stats.RecordTaskSeen(20);
    });
    Report("RecordPoll + RecordTaskSeen, one thread", counted);
  }

  {
    RunStatistics stats;
    std::atomic<bool> running{true};
    std::thread window([&] {
      while (running.load()) {
        g_sink.fetch_add(static_cast<std::int64_t>(stats.TakeSnapshot().polls & 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    const double counted = NanosecondsPerPoll(polls, [&](long i) {
      stats.RecordPoll(PollResult::Page, std::chrono::microseconds(25'000 + (i & 1023)));
      stats.RecordTaskSeen(20);
    });
    running = false;
    window.join();
    Report("the same, a snapshot taken every 1 ms meanwhile", counted);
  }

  {
    RunStatistics stats;
    std::vector<double> perThread(2);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < perThread.size(); ++t) {
      threads.emplace_back([&, t] {
        perThread[t] = NanosecondsPerPoll(polls / 2, [&](long i) {
          stats.RecordPoll(PollResult::Page, std::chrono::microseconds(25'000 + (i & 1023)));
          stats.RecordTaskSeen(20);
        });
      });
    }
    for (auto& thread : threads) thread.join();
    Report("the same, two threads counting at once (per thread)", (perThread[0] + perThread[1]) / 2);
  }
  return 0;
}
