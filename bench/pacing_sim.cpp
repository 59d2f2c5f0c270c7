// SPDX-License-Identifier: MIT
// Checks the adaptive pacing's constants in virtual time, before any engine runs it: one
// session polls one list page against the fake platform's rate limit, tasks are published
// at random moments and each stays takeable only until the next one comes (another taker
// wins it). For the smart pacing, the adaptive pacing and the fixed delay of 0.1 s it
// prints the share of tasks caught, the reaction (publication -> accept at the platform)
// median and p95 with a missed task counted as infinitely late, throttle pages per minute
// and polls per second. Not a test.
//
//   pacing_sim [--minutes M] [--rtt-ms R] [--jitter-ms J] [--seed S] [--learn-minutes L] [--limit N/W]...
//
// Without --limit it runs the limits 10/1 and 30/3; each limit runs without a penalty and
// with one of 10 s.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/PacingFigures.h"
#include "grabbing/AdaptivePacing.h"
#include "tools/fake-platform/ThrottleModel.h"

namespace {

using namespace velkor;
using bench::Late;
using bench::Name;
using bench::Pacing;
using bench::Percentile;
using bench::ReadNumber;
using namespace std::chrono_literals;
using TimePoint = std::chrono::steady_clock::time_point;
using Ms = std::chrono::duration<double, std::milli>;

struct Conditions {
  double minutes = 30;
  double learnMinutes = 2;        // throttle pages before this are the learning, counted apart
  double rttMs = 30;              // one request's round trip; the request reaches the platform halfway
  double jitterMs = 5;            // the round trip varies uniformly by this much either way
  double handlerMs = 1;           // the list-page walk after each clean page
  double throttlePauseMs = 2000;  // the pause after a throttle page (smart and adaptive)
  double fixedDelayMs = 100;      // the fixed delay after a throttle page
  double publishMinMs = 250;      // the next task comes this long ...
  double publishMaxMs = 500;      // ... to this long after the last one
  unsigned seed = 1;
};

struct Figures {
  int tasks = 0;
  int caught = 0;
  double medianMs = 0;
  double p95Ms = 0;
  double throttlesPerMinute = 0;  // after the learning
  int learningThrottles = 0;      // in the learning minutes
  double pollsPerSecond = 0;
  long long finalGapMs = -1;  // adaptive only
  int logLines = 0;           // adaptive only: gap changes worth a log line
};

Figures Run(Pacing mode, fake::ThrottleLimit limit, const Conditions& c) {
  std::mt19937 random(c.seed);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  const TimePoint start{};
  TimePoint now = start;
  auto at = [&](double ms) { return start + std::chrono::duration_cast<TimePoint::duration>(Ms(ms)); };
  auto msOf = [&](TimePoint t) { return Ms(t - start).count(); };
  auto advance = [&](double ms) { now += std::chrono::duration_cast<TimePoint::duration>(Ms(ms)); };

  fake::ThrottleModel platform(limit);
  grabbing::AdaptivePacing pacing([&] { return now; });

  // The tasks, published up front: task i is takeable from publish[i] to publish[i + 1].
  const double endMs = c.minutes * 60000.0;
  std::vector<double> publish;
  for (double t = uniform(0, c.publishMaxMs); t < endMs; t += uniform(c.publishMinMs, c.publishMaxMs)) {
    publish.push_back(t);
  }
  std::vector<double> reaction(publish.size(), std::numeric_limits<double>::infinity());
  std::vector<bool> tried(publish.size(), false);

  Figures f;
  long long polls = 0;
  int throttles = 0;
  const double learnEndMs = c.learnMinutes * 60000.0;
  while (msOf(now) < endMs) {
    if (mode == Pacing::Adaptive) advance(static_cast<double>(pacing.WaitBeforePoll().count()));
    if (mode == Pacing::Adaptive) pacing.PollSent();
    const double rtt = c.rttMs + uniform(-c.jitterMs, c.jitterMs);
    const double arrivalMs = msOf(now) + rtt / 2;
    const bool throttled = platform.Throttles("s", true, at(arrivalMs));
    advance(rtt);
    ++polls;
    if (mode == Pacing::Adaptive) {
      pacing.PollAnswered(throttled ? grabbing::PollOutcome::Throttled : grabbing::PollOutcome::Clean);
      if (pacing.TakeChange()) ++f.logLines;
    }
    if (throttled) {
      if (arrivalMs < learnEndMs) {
        ++f.learningThrottles;
      } else {
        ++throttles;
      }
      advance(mode == Pacing::Fixed ? c.fixedDelayMs : c.throttlePauseMs);
      continue;
    }
    advance(c.handlerMs);
    // The page showed the task takeable at the poll's arrival: accept it at once.
    const auto next = std::upper_bound(publish.begin(), publish.end(), arrivalMs);
    if (next == publish.begin()) continue;
    const auto i = static_cast<std::size_t>(next - publish.begin()) - 1;
    if (tried[i]) continue;
    tried[i] = true;
    const double acceptRtt = c.rttMs + uniform(-c.jitterMs, c.jitterMs);
    const double acceptArrivalMs = msOf(now) + acceptRtt / 2;
    const double takenByOtherMs = i + 1 < publish.size() ? publish[i + 1] : endMs;
    if (acceptArrivalMs < takenByOtherMs && !platform.Throttles("s", false, at(acceptArrivalMs))) {
      reaction[i] = acceptArrivalMs - publish[i];
    }
    advance(acceptRtt);
  }

  f.tasks = static_cast<int>(publish.size());
  f.caught =
      static_cast<int>(std::count_if(reaction.begin(), reaction.end(), [](double r) { return std::isfinite(r); }));
  f.medianMs = Percentile(reaction, 0.5);
  f.p95Ms = Percentile(reaction, 0.95);
  f.throttlesPerMinute = throttles / std::max(c.minutes - c.learnMinutes, 1e-9);
  f.pollsPerSecond = static_cast<double>(polls) / (msOf(now) / 1000.0);
  if (mode == Pacing::Adaptive) f.finalGapMs = pacing.Gap().count();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  Conditions c;
  struct Limit {
    std::string name;
    fake::ThrottleLimit limit;
  };
  std::vector<Limit> limits;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view arg = argv[i];
    if (arg == "--limit") {
      const auto limit = fake::ParseThrottleLimit(argv[i + 1]);
      if (!limit) {
        std::fprintf(stderr, "pacing_sim: --limit wants N/W, e.g. 10/1\n");
        return 2;
      }
      limits.push_back({argv[i + 1], *limit});
      continue;
    }
    double value = 0;
    if (!ReadNumber(argv[i + 1], value)) {
      std::fprintf(stderr, "pacing_sim: %s wants a number\n", argv[i]);
      return 2;
    }
    if (arg == "--minutes") {
      c.minutes = std::max(value, 1.0);
    } else if (arg == "--learn-minutes") {
      c.learnMinutes = value;
    } else if (arg == "--rtt-ms") {
      c.rttMs = value;
    } else if (arg == "--jitter-ms") {
      c.jitterMs = value;
    } else if (arg == "--seed") {
      c.seed = static_cast<unsigned>(value);
    } else {
      std::fprintf(stderr,
                   "usage: pacing_sim [--minutes M] [--rtt-ms R] [--jitter-ms J] [--seed S] [--learn-minutes L] "
                   "[--limit N/W]...\n");
      return 2;
    }
  }
  c.jitterMs = std::min(c.jitterMs, c.rttMs);

  std::printf(
      "virtual time: %.0f min per row, round trip %.0f +- %.0f ms, a task every %.0f-%.0f ms taken by another "
      "taker when the next comes; throttle pages counted after the first %.0f min\n\n",
      c.minutes, c.rttMs, c.jitterMs, c.publishMinMs, c.publishMaxMs, c.learnMinutes);
  std::printf("%-6s %-7s %-11s %8s %9s %8s %10s %9s %8s %6s %9s\n", "limit", "penalty", "pacing", "caught", "median",
              "p95", "thr./min", "learning", "polls/s", "gap", "log lines");
  if (limits.empty()) limits = {{"10/1", {10, 1000ms}}, {"30/3", {30, 3000ms}}};
  for (const Limit& l : limits) {
    for (const auto penalty : {0ms, 10000ms}) {
      for (const Pacing mode : {Pacing::Smart, Pacing::Adaptive, Pacing::Fixed}) {
        fake::ThrottleLimit limit = l.limit;
        limit.penalty = penalty;
        const Figures f = Run(mode, limit, c);
        char caught[32];
        std::snprintf(caught, sizeof(caught), "%.1f %%", 100.0 * f.caught / std::max(f.tasks, 1));
        std::printf("%-6s %5llds  %-11s %8s %6s ms %5s ms %10.2f %9d %8.2f %6s %9s\n", l.name.c_str(),
                    static_cast<long long>(penalty.count() / 1000), Name(mode), caught, Late(f.medianMs).c_str(),
                    Late(f.p95Ms).c_str(), f.throttlesPerMinute, f.learningThrottles, f.pollsPerSecond,
                    f.finalGapMs >= 0 ? std::to_string(f.finalGapMs).c_str() : "-",
                    mode == Pacing::Adaptive ? std::to_string(f.logLines).c_str() : "-");
      }
    }
  }
  std::printf("\ngoal for adaptive: >= 90 %% caught, median <= 1.5 x (W/N)/2 + one request");
  for (const Limit& l : limits) {
    const double perRequestMs = static_cast<double>(l.limit.window.count()) / l.limit.requests;
    std::printf(" (%s: %.0f ms)", l.name.c_str(), 1.5 * perRequestMs / 2 + c.rttMs);
  }
  std::printf(", <= 1 throttle page per minute once learned\n");
  return 0;
}
