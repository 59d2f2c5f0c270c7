// SPDX-License-Identifier: MIT
// Measures the reaction time: the fake platform publishes a takeable task at a random
// moment while the engine polls 4 zones; the figure is the time from publication to the
// accept request's arrival, over many trials, next to the measured poll cycle. Not a test.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "bench/BenchEvents.h"
#include "bench/BenchRun.h"
#include "engine/Engine.h"
#include "tools/fake-platform/FakePlatform.h"

namespace {

using namespace velkor;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

}  // namespace

int main(int argc, char** argv) {
  const int trials = argc > 1 ? std::atoi(argv[1]) : 200;
  fake::FakePlatform platform;
  if (!platform.listening()) {
    std::fprintf(stderr, "the fake platform could not listen\n");
    return 1;
  }
  // A list page as busy as the platform's: 40 tasks already taken in every zone.
  for (int i = 0; i < 40; ++i) {
    fake::TaskSpec old;
    old.deposit = std::to_string(5 + i * 7) + ".00";
    old.publisher = "old_" + std::to_string(i);
    platform.TakeByOther(platform.AddTask(old));
  }

  const std::filesystem::path runDirectory =
      std::filesystem::temp_directory_path() / ("velkor-bench-reaction-" + std::to_string(::getpid()));
  std::filesystem::create_directories(runDirectory);

  const engine::LiveSettings settings(bench::DemoAccountSettings());
  bench::BenchEvents events;
  bench::NoClockSetter clock;
  engine::EngineConfig config;
  config.baseUrl = platform.baseUrl();
  config.runDirectory = runDirectory;
  engine::Engine engine(events, settings, config, clock);
  engine.LoadPublisherHistory();
  engine.work().OnStartClicked();

  // The poll cycle: the time between successive fetches of zone 0, with no task to take.
  (void)platform.WaitForRequests(20, 5s);
  std::this_thread::sleep_for(300ms);
  std::vector<Clock::time_point> zone0;
  for (const auto& r : platform.Requests())
    if (r.target.find("looklei=0") != std::string::npos) zone0.push_back(r.arrival);
  std::vector<double> cycles;
  for (std::size_t i = 1; i < zone0.size(); ++i) cycles.push_back(Ms(zone0[i] - zone0[i - 1]));
  const double cycle = cycles.empty() ? 0 : Percentile(cycles, 0.5);
  const double fetch = cycle / 4;

  std::mt19937 random(20100621);
  std::vector<double> reactions;
  std::vector<double> toRevealingFetch;  // publication -> the list request whose page showed the task
  std::vector<double> fetchToAccept;     // that list request -> the accept request
  std::vector<double> aftermath;         // the win seen on the platform -> the count raised
  for (int trial = 0; trial < trials; ++trial) {
    std::uniform_real_distribution<double> wait(0, 2 * cycle);
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(wait(random)));
    fake::TaskSpec task;
    task.deposit = "50.00";  // zone 2 and zone 0
    task.publisher = "bench";
    platform.ClearRequests();  // keeps the recording short, so that looking it up stays cheap
    const auto published = Clock::now();
    const int id = platform.AddTask(task);
    const std::string target = "/platform/k_jieshou.asp?id=" + std::to_string(id);
    // Watch the won list (small) rather than the recording (large); the arrival time of
    // the accept request comes from the recording afterwards.
    for (int tries = 0; tries < 20000; ++tries) {
      const std::vector<int> won = platform.WonTaskIds();
      if (!won.empty() && won.back() == id) break;
      std::this_thread::sleep_for(200us);
    }
    // The list page that revealed the task is the last one asked for before the accept.
    Clock::time_point revealing{};
    for (const auto& r : platform.Requests()) {
      if (r.target == target) {
        reactions.push_back(Ms(r.arrival - published));
        if (revealing != Clock::time_point{}) {
          toRevealingFetch.push_back(Ms(revealing - published));
          fetchToAccept.push_back(Ms(r.arrival - revealing));
        }
        break;
      }
      if (r.target.find("List.asp") != std::string::npos) revealing = r.arrival;
    }
    platform.RemoveTask(id);
    // The won task's aftermath (history save, log lines, count) runs on the work thread
    // before it polls again; the next trial starts when the count shows this win.
    const auto settleStart = Clock::now();
    while (events.grabbedCount() != trial + 1 && Clock::now() - settleStart < 5s) std::this_thread::sleep_for(100us);
    aftermath.push_back(Ms(Clock::now() - settleStart));
  }
  engine.work().RequestStop();
  engine.work().JoinWork();
  std::filesystem::remove_all(runDirectory);

  if (reactions.empty()) {
    std::fprintf(stderr, "no accept request arrived\n");
    return 1;
  }
  const double median = Percentile(reactions, 0.5);
  std::printf("trials: %zu of %d answered\n", reactions.size(), trials);
  std::printf("poll cycle (4 zones): median %.3f ms (one fetch about %.3f ms)\n", cycle, fetch);
  std::printf("publication -> accept request: median %.3f ms, p95 %.3f ms, max %.3f ms\n", median,
              Percentile(reactions, 0.95), Percentile(reactions, 1.0));
  if (!fetchToAccept.empty()) {
    std::printf(
        "  of which: publication -> revealing list request median %.3f ms; that request -> accept median "
        "%.3f ms, p95 %.3f ms\n",
        Percentile(toRevealingFetch, 0.5), Percentile(fetchToAccept, 0.5), Percentile(fetchToAccept, 0.95));
  }
  std::printf("a win's aftermath on the work thread (history save, lines, count): median %.3f ms, p95 %.3f ms\n",
              Percentile(aftermath, 0.5), Percentile(aftermath, 0.95));
  std::printf("goal: median <= 0.6 x cycle + one request = %.3f ms\n", 0.6 * cycle + fetch);
  return 0;
}
