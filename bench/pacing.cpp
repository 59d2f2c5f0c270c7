// SPDX-License-Identifier: MIT
// The three pacings of the scan side by side against a throttling platform, with the real
// engine doing the polling: for each limit N/W (with and without a penalty) and each pacing
// (smart, adaptive, fixed delay of 0.1 s) a fake platform of its own plays the limit and a
// round trip (its list requests are answered that late), and publishes a task at random
// moments, each takeable only until the next one comes 0.25-0.5 s later (another taker wins
// it then). All rows run at once, on the same schedule of publications.
//
// Per row: the share of tasks caught, the reaction (publication -> the accept request's
// arrival at the platform) median and p95 with a missed task counted as infinitely late,
// throttle pages per minute (and the streaks they came in: with a penalty one trip of the
// limit brings a page at every pause until it ends) and list requests per second, all over
// the measured time after a learning time (whose throttle pages are counted apart), and for
// the adaptive pacing the gap it learned. Not a test: bounded, prints, exits 0.
//
// --from-login measures from the Start click instead: the publications begin with it, the
// login is in the time, and no learning time is left out. --restart runs each row a second
// time once the first run has stopped, measured the same way, to see what a restart finds:
// "window" clicks Start again on the same engine (the window's next Start), "program" starts
// a new engine on the same run directory (a new run of the program, a service restarted).
//
//   bench_pacing [--seconds S] [--learn-seconds L] [--from-login] [--restart window|program] [--rtt-ms R]
//                [--seed N] [--limit N/W]... [--penalty S]...
//                (defaults 180, 60, 30, 1; limits 10/1 and 30/3; penalties 0 and 10)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <unistd.h>

#include "bench/BenchEvents.h"
#include "bench/BenchRun.h"
#include "bench/PacingFigures.h"
#include "engine/Engine.h"
#include "tools/fake-platform/FakePlatform.h"
#include "tools/fake-platform/ThrottleModel.h"

namespace {

using namespace velkor;
using bench::Late;
using bench::Name;
using bench::Pacing;
using bench::Percentile;
using bench::ReadNumber;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

enum class Restart { None, Window, Program };

struct Conditions {
  double seconds = 180;      // measured, after the learning
  double learnSeconds = 60;  // tasks and throttle pages of this first part are not in the figures
  bool fromLogin = false;    // the time begins with the Start click, not with the first list request
  Restart restart = Restart::None;
  int rttMs = 30;
  unsigned seed = 1;
  double publishMinMs = 250;  // the next task comes this long ...
  double publishMaxMs = 500;  // ... to this long after the last one
};

// What one run of a row measured.
struct Figures {
  bool started = false;
  int tasks = 0;
  int caught = 0;
  double medianMs = 0;
  double p95Ms = 0;
  double throttlesPerMinute = 0;
  std::size_t learningThrottles = 0;
  double streaksPerMinute = -1;  // throttle pages that follow a clean page; -1 when not known
  double pollsPerSecond = 0;
  long long gapMs = -1;  // adaptive: the gap learned, at the end
};

struct Row {
  std::string limitName;
  fake::ThrottleLimit limit;
  Pacing pacing = Pacing::Smart;

  Figures first;
  Figures restarted;  // with --restart
};

// The streaks of throttle pages in [from, to): with a penalty one trip of the limit costs a
// page at every pause until the penalty ends, so the pages alone do not say how often the
// limit was passed. The platform does not mark its answers in the recording; the limit is
// played again over the recorded arrivals (one session: everything after the login), and
// the count is trusted only if the replay throttles as many requests as the platform did.
double StreaksPerMinute(const std::vector<fake::RecordedRequest>& requests, fake::ThrottleLimit limit,
                        std::size_t platformThrottled, Clock::time_point from, Clock::time_point to) {
  fake::ThrottleModel replay(limit);
  std::size_t throttled = 0;
  std::size_t streaks = 0;
  bool polling = false;
  bool lastThrottled = false;
  for (const fake::RecordedRequest& r : requests) {
    const bool list = r.target.find("List.asp") != std::string::npos;
    polling = polling || list;
    if (!polling) continue;
    const bool refused = replay.Throttles("session", list, r.arrival);
    if (refused) ++throttled;
    if (!list) continue;
    if (refused && !lastThrottled && r.arrival >= from && r.arrival < to) ++streaks;
    lastThrottled = refused;
  }
  if (throttled != platformThrottled) return -1;
  return static_cast<double>(streaks) / (std::chrono::duration<double>(to - from).count() / 60.0);
}

settings::Settings BenchSettings(Pacing pacing) {
  settings::Settings s = bench::DemoAccountSettings();
  s.zones = {true, false, false, false};  // zone 0: every task waiting for a taker, on one page
  s.adaptivePacing = pacing == Pacing::Adaptive;
  s.delayEnabled = pacing == Pacing::Fixed;
  s.delaySeconds = "1";
  return s;
}

// An engine with what it needs, as a run of the program has it.
class BenchEngine {
 public:
  BenchEngine(Pacing pacing, const std::string& baseUrl, const std::filesystem::path& runDirectory)
      : m_settings(BenchSettings(pacing)) {
    engine::EngineConfig config;
    config.baseUrl = baseUrl;
    config.runDirectory = runDirectory;
    config.pacing.perDelaySecond = 100ms;  // 编辑框_延迟 "1" waits 0.1 s
    m_engine = std::make_unique<engine::Engine>(m_events, m_settings, config, m_clock);
    m_engine->LoadPublisherHistory();
  }

  engine::Engine& get() { return *m_engine; }

 private:
  engine::LiveSettings m_settings;
  bench::BenchEvents m_events;
  bench::NoClockSetter m_clock;
  std::unique_ptr<engine::Engine> m_engine;
};

// One run on the calling thread: Start, the publications, Stop, and the figures from what
// the platform recorded of this run alone.
Figures Measure(engine::Engine& engine, fake::FakePlatform& platform, const Row& row, const Conditions& c,
                const std::string& publisherPrefix) {
  Figures f;
  platform.ClearRequests();
  const std::size_t throttledBefore = platform.ThrottledAnswers();
  Clock::time_point start = Clock::now();
  engine.work().OnStartClicked();
  if (!c.fromLogin) {
    // The publications start with the first list request, so that the login is not in them.
    for (int i = 0; i < 500 && platform.RequestsTo("/platform/taobaoList.asp").empty(); ++i) {
      std::this_thread::sleep_for(10ms);
    }
    if (platform.RequestsTo("/platform/taobaoList.asp").empty()) {
      engine.work().RequestStop();
      engine.work().JoinWork();
      return f;
    }
    start = Clock::now();
  }

  struct Publication {
    int id;
    Clock::time_point at;
  };
  std::vector<Publication> published;
  std::mt19937 random(c.seed);
  std::uniform_real_distribution<double> gap(c.publishMinMs, c.publishMaxMs);
  const double learnSeconds = c.fromLogin ? 0 : c.learnSeconds;
  const Clock::time_point learnEnd = start + std::chrono::duration_cast<Clock::duration>(Seconds(learnSeconds));
  const Clock::time_point end = learnEnd + std::chrono::duration_cast<Clock::duration>(Seconds(c.seconds));
  std::size_t throttlesAtLearnEnd = throttledBefore;
  bool learnt = learnSeconds == 0;
  int previous = 0;
  Clock::time_point next =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(gap(random)));
  while (next < end) {
    if (!learnt && next >= learnEnd) {
      std::this_thread::sleep_until(learnEnd);
      throttlesAtLearnEnd = platform.ThrottledAnswers();
      learnt = true;
    }
    std::this_thread::sleep_until(next);
    if (previous != 0) platform.TakeByOther(previous);  // another taker wins what is left
    fake::TaskSpec task;
    task.publisher = publisherPrefix + std::to_string(published.size());
    const Clock::time_point at = Clock::now();
    previous = platform.AddTask(task);
    published.push_back({previous, at});
    next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(gap(random)));
  }
  std::this_thread::sleep_until(end);
  if (previous != 0) platform.TakeByOther(previous);
  const std::size_t throttlesAtEnd = platform.ThrottledAnswers();
  const statistics::Snapshot figures = engine.StatisticsSnapshot();
  engine.work().RequestStop();
  engine.work().JoinWork();

  // The first accept request of each task, and the list requests of the measured time.
  const std::vector<fake::RecordedRequest> requests = platform.Requests();
  std::size_t polls = 0;
  std::vector<Clock::time_point> firstAccept(published.empty() ? 0 : published.back().id + 1);
  for (const fake::RecordedRequest& r : requests) {
    if (r.target.find("List.asp") != std::string::npos) {
      f.started = true;
      if (r.arrival >= learnEnd && r.arrival < end) ++polls;
      continue;
    }
    constexpr std::string_view kAccept = "/platform/k_jieshou.asp?id=";
    if (r.target.rfind(kAccept, 0) != 0) continue;
    const auto id = static_cast<std::size_t>(std::atoi(r.target.c_str() + kAccept.size()));
    if (id < firstAccept.size() && firstAccept[id] == Clock::time_point{}) firstAccept[id] = r.arrival;
  }
  if (!f.started) return f;
  f.streaksPerMinute =
      StreaksPerMinute(requests, row.limit, platform.ThrottledAnswers() - throttledBefore, learnEnd, end);
  const std::vector<int> won = platform.WonTaskIds();
  std::vector<double> reactions;
  for (const Publication& p : published) {
    if (p.at < learnEnd) continue;
    const bool caught = std::find(won.begin(), won.end(), p.id) != won.end();
    reactions.push_back(caught ? std::chrono::duration<double, std::milli>(firstAccept[p.id] - p.at).count()
                               : std::numeric_limits<double>::infinity());
  }

  f.tasks = static_cast<int>(reactions.size());
  f.caught =
      static_cast<int>(std::count_if(reactions.begin(), reactions.end(), [](double r) { return std::isfinite(r); }));
  f.medianMs = Percentile(reactions, 0.5);
  f.p95Ms = Percentile(reactions, 0.95);
  f.learningThrottles = throttlesAtLearnEnd - throttledBefore;
  f.throttlesPerMinute = static_cast<double>(throttlesAtEnd - throttlesAtLearnEnd) / (c.seconds / 60.0);
  f.pollsPerSecond = static_cast<double>(polls) / c.seconds;
  if (row.pacing == Pacing::Adaptive) {
    f.gapMs = std::chrono::duration_cast<std::chrono::milliseconds>(figures.pacingGap).count();
  }
  return f;
}

// One row: its platform, its engine and its publications, on the calling thread.
void Race(Row& row, const Conditions& c, const std::filesystem::path& runDirectory) {
  fake::FakePlatform::Options options;
  options.throttle = row.limit;
  options.listDelay = std::chrono::milliseconds(c.rttMs);
  fake::FakePlatform platform(options);
  if (!platform.listening()) return;
  std::filesystem::create_directories(runDirectory);

  auto engine = std::make_unique<BenchEngine>(row.pacing, platform.baseUrl(), runDirectory);
  row.first = Measure(engine->get(), platform, row, c, "seller_");
  if (row.first.started && c.restart != Restart::None) {
    // What the first run left behind: the same engine, or only the run directory.
    if (c.restart == Restart::Program) {
      engine.reset();
      engine = std::make_unique<BenchEngine>(row.pacing, platform.baseUrl(), runDirectory);
    }
    row.restarted = Measure(engine->get(), platform, row, c, "seller_again_");
  }
  engine.reset();
  std::filesystem::remove_all(runDirectory);
}

void PrintFigures(const Row& r, const Figures& f, const char* run) {
  if (!f.started) {
    std::printf("%-6s %5llds  %-11s %-9s  the engine never polled\n", r.limitName.c_str(),
                static_cast<long long>(r.limit.penalty.count() / 1000), Name(r.pacing), run);
    return;
  }
  char caught[32];
  std::snprintf(caught, sizeof(caught), "%.1f %%", 100.0 * f.caught / std::max(f.tasks, 1));
  char streaks[32] = "?";
  if (f.streaksPerMinute >= 0) std::snprintf(streaks, sizeof(streaks), "%.2f", f.streaksPerMinute);
  std::printf("%-6s %5llds  %-11s %-9s %6d %8s %6s ms %5s ms %10.2f %12s %9zu %8.2f %6s\n", r.limitName.c_str(),
              static_cast<long long>(r.limit.penalty.count() / 1000), Name(r.pacing), run, f.tasks, caught,
              Late(f.medianMs).c_str(), Late(f.p95Ms).c_str(), f.throttlesPerMinute, streaks, f.learningThrottles,
              f.pollsPerSecond, f.gapMs >= 0 ? (std::to_string(f.gapMs) + " ms").c_str() : "-");
}

int Usage() {
  std::fprintf(stderr,
               "usage: bench_pacing [--seconds S] [--learn-seconds L] [--from-login] [--restart window|program] "
               "[--rtt-ms R] [--seed N] [--limit N/W]... [--penalty S]...\n");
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
  std::vector<std::chrono::milliseconds> penalties;
  for (int i = 1; i < argc; i += 2) {
    const std::string_view arg = argv[i];
    if (arg == "--from-login") {
      c.fromLogin = true;
      --i;  // takes no value
      continue;
    }
    if (i + 1 >= argc) return Usage();
    if (arg == "--restart") {
      const std::string_view how = argv[i + 1];
      if (how != "window" && how != "program") return Usage();
      c.restart = how == "window" ? Restart::Window : Restart::Program;
      continue;
    }
    if (arg == "--limit") {
      const auto limit = fake::ParseThrottleLimit(argv[i + 1]);
      if (!limit) return Usage();
      limits.push_back({argv[i + 1], *limit});
      continue;
    }
    if (arg == "--penalty") {
      const auto penalty = fake::ParseSeconds(argv[i + 1]);
      if (!penalty) return Usage();
      penalties.push_back(*penalty);
      continue;
    }
    double value = 0;
    if (!ReadNumber(argv[i + 1], value)) return Usage();
    if (arg == "--seconds") {
      c.seconds = std::max(value, 10.0);
    } else if (arg == "--learn-seconds") {
      c.learnSeconds = value;
    } else if (arg == "--rtt-ms") {
      c.rttMs = static_cast<int>(value);
    } else if (arg == "--seed") {
      c.seed = static_cast<unsigned>(value);
    } else {
      return Usage();
    }
  }
  if (limits.empty()) limits = {{"10/1", {10, 1000ms}}, {"30/3", {30, 3000ms}}};
  if (penalties.empty()) penalties = {0ms, 10000ms};

  std::vector<Row> rows;
  for (const Limit& l : limits) {
    for (const auto penalty : penalties) {
      for (const Pacing pacing : {Pacing::Smart, Pacing::Adaptive, Pacing::Fixed}) {
        Row row;
        row.limitName = l.name;
        row.limit = l.limit;
        row.limit.penalty = penalty;
        row.pacing = pacing;
        rows.push_back(row);
      }
    }
  }
  std::printf(
      "the real engine, one list page (zone 0), round trip %d ms (the platform answers list requests that late), "
      "a task every %.0f-%.0f ms taken by another taker when the next comes; %zu rows at once, ",
      c.rttMs, c.publishMinMs, c.publishMaxMs, rows.size());
  if (c.fromLogin) {
    std::printf("%.0f s measured from the Start click", c.seconds);
  } else {
    std::printf("%.0f s learning, then %.0f s measured", c.learnSeconds, c.seconds);
  }
  if (c.restart != Restart::None) {
    std::printf("; then each row again, %s", c.restart == Restart::Window ? "Start clicked again on the same engine"
                                                                          : "a new engine on the same run directory");
  }
  std::printf("\n\n");
  std::fflush(stdout);

  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("velkor-bench-pacing-" + std::to_string(::getpid()));
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    threads.emplace_back([&, i] { Race(rows[i], c, base / std::to_string(i)); });
  }
  for (std::thread& t : threads) t.join();
  std::filesystem::remove_all(base);

  std::printf("%-6s %-7s %-11s %-9s %6s %8s %9s %8s %10s %12s %9s %8s %6s\n", "limit", "penalty", "pacing", "run",
              "tasks", "caught", "median", "p95", "thr./min", "streaks/min", "learning", "polls/s", "gap");
  for (const Row& r : rows) {
    PrintFigures(r, r.first, "first");
    if (c.restart != Restart::None) PrintFigures(r, r.restarted, "restarted");
  }
  if (c.fromLogin) {
    std::printf("\ngoal for adaptive from the login: >= 95 %% caught without a penalty, >= 90 %% with one");
  } else {
    std::printf("\ngoal for adaptive: >= 90 %% caught");
  }
  std::printf(", median <= 1.5 x (W/N)/2 + one request");
  for (const Limit& l : limits) {
    const double perRequestMs = static_cast<double>(l.limit.window.count()) / l.limit.requests;
    std::printf(" (%s: %.0f ms)", l.name.c_str(), 1.5 * perRequestMs / 2 + c.rttMs);
  }
  std::printf(c.fromLogin ? "; a restarted run as many as one that has run for a minute\n"
                          : ", <= 1 throttle page per minute once learned\n");
  return 0;
}
