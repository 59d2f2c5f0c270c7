// SPDX-License-Identifier: MIT
// Checks the adaptive pacing's constants in virtual time, before any engine runs it: one
// session polls one list page against the fake platform's rate limit, tasks are published
// at random moments and each stays takeable only until the next one comes (another taker
// wins it). For the smart pacing, the adaptive pacing and the fixed delay of 0.1 s it
// prints the share of tasks caught (over the whole run and over its first minute), the
// reaction (publication -> accept at the platform) median and p95 with a missed task
// counted as infinitely late, throttle pages per minute (and in the first minute) and polls
// per second. Every run starts at the first poll: the learning is in the figures.
//
// Two more rows per limit start the adaptive pacing again, on a fresh platform and the same
// publications, from the gap the first adaptive run ended with, as a restarted program finds
// it remembered: "restarted" trusts it (learned within a day), "old gap" only starts from it
// and probes down (learned more than a day ago).
//
// Each row is several runs on different publications (seeds S, S+1, ...), their tasks
// pooled; the gap is the median of the runs' last gaps.
//
//   pacing_sim [--minutes M] [--runs K] [--rtt-ms R] [--jitter-ms J] [--seed S] [--limit N/W]...
//              [--margin F] [--streak-ceiling-ms C]
//
// The last two try other values of the adaptive pacing's constants of the same names.
// Without --limit it runs the limits 5/1, 10/1, 30/3 and 60/10; each limit runs without a
// penalty and with one of 10 s.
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
using bench::Percentile;
using bench::ReadNumber;
using namespace std::chrono_literals;
using TimePoint = std::chrono::steady_clock::time_point;
using Ms = std::chrono::duration<double, std::milli>;

struct Conditions {
  double minutes = 3.5;           // one run; as long as the engine's bench with its learning
  int runs = 10;                  // runs per row, each on its own publications
  double firstMs = 60000;         // the start that the columns "1st min" look at
  double rttMs = 30;              // one request's round trip; the request reaches the platform halfway
  double jitterMs = 5;            // the round trip varies uniformly by this much either way
  double handlerMs = 1;           // the list-page walk after each clean page
  double throttlePauseMs = 2000;  // the pause after a throttle page (smart and adaptive)
  double fixedDelayMs = 100;      // the fixed delay after a throttle page
  double publishMinMs = 250;      // the next task comes this long ...
  double publishMaxMs = 500;      // ... to this long after the last one
  unsigned seed = 1;
  grabbing::AdaptivePacingConstants constants;  // the program's, unless an option tries others
};

// A pacing, and for the adaptive one whether it starts from what its first run learned.
struct Row {
  bench::Pacing pacing = bench::Pacing::Smart;
  std::optional<grabbing::StartingGap> restart;

  [[nodiscard]] bool adaptive() const { return pacing == bench::Pacing::Adaptive; }
  [[nodiscard]] bool first() const { return adaptive() && !restart; }  // the run the others start from
  [[nodiscard]] const char* name() const {
    if (!restart) return bench::Name(pacing);
    return *restart == grabbing::StartingGap::Learned ? "restarted" : "old gap";
  }
};

// One run's results.
struct Run {
  std::vector<double> reactions;  // per task; infinite when missed
  int firstTasks = 0;             // published in the first minute
  int firstCaught = 0;
  int throttles = 0;
  int firstThrottles = 0;  // in the first minute
  long long polls = 0;
  double ms = 0;
  long long finalGapMs = -1;  // adaptive only
  int logLines = 0;           // adaptive only: gap changes worth a log line
  grabbing::LearnedPace learned;
};

Run RunOnce(Row mode, fake::ThrottleLimit limit, const Conditions& c, unsigned seed,
            const grabbing::LearnedPace& remembered) {
  std::mt19937 random(seed);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  const TimePoint start{};
  TimePoint now = start;
  auto at = [&](double ms) { return start + std::chrono::duration_cast<TimePoint::duration>(Ms(ms)); };
  auto msOf = [&](TimePoint t) { return Ms(t - start).count(); };
  auto advance = [&](double ms) { now += std::chrono::duration_cast<TimePoint::duration>(Ms(ms)); };

  fake::ThrottleModel platform(limit);
  grabbing::AdaptivePacing pacing([&] { return now; }, c.constants);
  if (mode.restart) pacing.StartFrom(remembered, *mode.restart);
  const bool adaptive = mode.adaptive();

  // The tasks, published up front: task i is takeable from publish[i] to publish[i + 1].
  const double endMs = c.minutes * 60000.0;
  std::vector<double> publish;
  for (double t = uniform(0, c.publishMaxMs); t < endMs; t += uniform(c.publishMinMs, c.publishMaxMs)) {
    publish.push_back(t);
  }
  Run r;
  r.reactions.assign(publish.size(), std::numeric_limits<double>::infinity());
  std::vector<bool> tried(publish.size(), false);

  while (msOf(now) < endMs) {
    if (adaptive) advance(static_cast<double>(pacing.WaitBeforePoll().count()));
    if (adaptive) pacing.PollSent();
    const double rtt = c.rttMs + uniform(-c.jitterMs, c.jitterMs);
    const double arrivalMs = msOf(now) + rtt / 2;
    const bool throttled = platform.Throttles("s", true, at(arrivalMs));
    advance(rtt);
    ++r.polls;
    if (adaptive) {
      pacing.PollAnswered(throttled ? grabbing::PollOutcome::Throttled : grabbing::PollOutcome::Clean);
      if (pacing.TakeChange()) ++r.logLines;
    }
    if (throttled) {
      ++r.throttles;
      if (arrivalMs < c.firstMs) ++r.firstThrottles;
      advance(mode.pacing == bench::Pacing::Fixed ? c.fixedDelayMs : c.throttlePauseMs);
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
      r.reactions[i] = acceptArrivalMs - publish[i];
    }
    advance(acceptRtt);
  }
  for (std::size_t i = 0; i < publish.size() && publish[i] < c.firstMs; ++i) {
    ++r.firstTasks;
    if (std::isfinite(r.reactions[i])) ++r.firstCaught;
  }
  r.ms = msOf(now);
  if (adaptive) r.finalGapMs = pacing.Gap().count();
  if (adaptive) r.learned = pacing.Learned();
  return r;
}

// The runs of one row, pooled.
struct Pooled {
  std::vector<double> reactions;
  int firstTasks = 0;
  int firstCaught = 0;
  int throttles = 0;
  int firstThrottles = 0;
  long long polls = 0;
  double ms = 0;
  std::vector<double> finalGaps;
  int logLines = 0;

  void Add(const Run& r) {
    reactions.insert(reactions.end(), r.reactions.begin(), r.reactions.end());
    firstTasks += r.firstTasks;
    firstCaught += r.firstCaught;
    throttles += r.throttles;
    firstThrottles += r.firstThrottles;
    polls += r.polls;
    ms += r.ms;
    if (r.finalGapMs >= 0) finalGaps.push_back(static_cast<double>(r.finalGapMs));
    logLines += r.logLines;
  }
};

std::string Share(int part, int whole) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f %%", 100.0 * part / std::max(whole, 1));
  return text;
}

void PrintRow(const std::string& limitName, std::chrono::milliseconds penalty, Row mode, const Pooled& p, int runs) {
  const auto caught = static_cast<int>(
      std::count_if(p.reactions.begin(), p.reactions.end(), [](double r) { return std::isfinite(r); }));
  const std::string gap = p.finalGaps.empty() ? "-" : Late(Percentile(p.finalGaps, 0.5));
  std::printf("%-6s %5llds  %-11s %8s %9s %6s ms %5s ms %9.2f %9.1f %8.2f %6s %9s\n", limitName.c_str(),
              static_cast<long long>(penalty.count() / 1000), mode.name(),
              Share(caught, static_cast<int>(p.reactions.size())).c_str(), Share(p.firstCaught, p.firstTasks).c_str(),
              Late(Percentile(p.reactions, 0.5)).c_str(), Late(Percentile(p.reactions, 0.95)).c_str(),
              p.throttles / std::max(p.ms / 60000.0, 1e-9), static_cast<double>(p.firstThrottles) / runs,
              static_cast<double>(p.polls) / (p.ms / 1000.0), gap.c_str(),
              mode.adaptive() ? Late(static_cast<double>(p.logLines) / runs).c_str() : "-");
}

int Usage() {
  std::fprintf(stderr,
               "usage: pacing_sim [--minutes M] [--runs K] [--rtt-ms R] [--jitter-ms J] [--seed S] [--limit N/W]... "
               "[--margin F] [--streak-ceiling-ms C]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Conditions c;
  struct Limit {
    std::string name;
    fake::ThrottleLimit limit;
  };
  std::vector<Limit> limits;
  if (argc % 2 == 0) return Usage();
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
    } else if (arg == "--runs") {
      c.runs = std::max(static_cast<int>(value), 1);
    } else if (arg == "--rtt-ms") {
      c.rttMs = value;
    } else if (arg == "--jitter-ms") {
      c.jitterMs = value;
    } else if (arg == "--seed") {
      c.seed = static_cast<unsigned>(value);
    } else if (arg == "--margin") {
      c.constants.margin = std::max(value, 1.0);
    } else if (arg == "--streak-ceiling-ms") {
      c.constants.streakCeiling = std::chrono::milliseconds(static_cast<long long>(value));
    } else {
      return Usage();
    }
  }
  c.jitterMs = std::min(c.jitterMs, c.rttMs);

  std::printf(
      "virtual time: %d runs of %.1f min per row from the first poll, round trip %.0f +- %.0f ms, a task every "
      "%.0f-%.0f ms taken by another taker when the next comes\n\n",
      c.runs, c.minutes, c.rttMs, c.jitterMs, c.publishMinMs, c.publishMaxMs);
  std::printf("%-6s %-7s %-11s %8s %9s %9s %8s %9s %9s %8s %6s %9s\n", "limit", "penalty", "pacing", "caught",
              "1st min", "median", "p95", "thr./min", "1st min", "polls/s", "gap", "log lines");
  if (limits.empty()) {
    limits = {{"5/1", {5, 1000ms}}, {"10/1", {10, 1000ms}}, {"30/3", {30, 3000ms}}, {"60/10", {60, 10000ms}}};
  }
  for (const Limit& l : limits) {
    for (const auto penalty : {0ms, 10000ms}) {
      fake::ThrottleLimit limit = l.limit;
      limit.penalty = penalty;
      std::vector<grabbing::LearnedPace> learned(static_cast<std::size_t>(c.runs));
      for (const Row mode :
           {Row{bench::Pacing::Smart, {}}, Row{bench::Pacing::Adaptive, {}},
            Row{bench::Pacing::Adaptive, grabbing::StartingGap::Learned},
            Row{bench::Pacing::Adaptive, grabbing::StartingGap::ProbeDown}, Row{bench::Pacing::Fixed, {}}}) {
        Pooled pooled;
        for (int k = 0; k < c.runs; ++k) {
          const Run r =
              RunOnce(mode, limit, c, c.seed + static_cast<unsigned>(k), learned[static_cast<std::size_t>(k)]);
          if (mode.first()) learned[static_cast<std::size_t>(k)] = r.learned;
          pooled.Add(r);
        }
        PrintRow(l.name, penalty, mode, pooled, c.runs);
      }
    }
  }
  std::printf(
      "\ngoal for adaptive: >= 95 %% caught without a penalty, >= 90 %% with one, median <= 1.5 x (W/N)/2 + "
      "one request");
  for (const Limit& l : limits) {
    const double perRequestMs = static_cast<double>(l.limit.window.count()) / l.limit.requests;
    std::printf(" (%s: %.0f ms)", l.name.c_str(), 1.5 * perRequestMs / 2 + c.rttMs);
  }
  std::printf("\n");
  return 0;
}
