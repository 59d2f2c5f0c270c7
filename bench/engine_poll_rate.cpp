// SPDX-License-Identifier: MIT
// Polls per second of the real engine's scan against the fake platform on loopback, with
// nothing to take: the whole poll path (request, answer, the page's walk, and whatever the
// scan does per poll besides, such as counting). The smart pacing polls back to back over
// the four price zones of a busy list (40 tasks taken by others). After a warm-up it times
// a fixed number of list requests by their arrival at the platform, and reports the polls
// per second and the CPU time per poll of the whole process (engine and platform). It uses
// the engine's outside only, so the same file builds against older trees for a before and
// after (an older ClockSetter also wants SetLocalTime overridden). Not a test: bounded,
// prints, exits 0.
//
//   bench_engine_poll_rate [POLLS] [WARM-UP POLLS]   (defaults 20000, 500)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchEvents.h"
#include "engine/Engine.h"
#include "platform/ClockSetter.h"
#include "text/Encoding.h"
#include "tools/fake-platform/FakePlatform.h"

namespace {

using namespace velkor;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class NoClock final : public platform::ClockSetter {
 public:
  platform::ClockSetResult SetTime(std::chrono::sys_seconds) override { return {}; }
};

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  const long polls = argc > 1 ? std::atol(argv[1]) : 20000;
  const long warmUp = argc > 2 ? std::atol(argv[2]) : 500;
  if (polls < 1 || warmUp < 0) {
    std::fprintf(stderr, "usage: bench_engine_poll_rate [POLLS] [WARM-UP POLLS]\n");
    return 2;
  }
  fake::FakePlatform platform;
  if (!platform.listening()) {
    std::fprintf(stderr, "the fake platform could not listen\n");
    return 1;
  }
  for (int i = 0; i < 40; ++i) {
    fake::TaskSpec old;
    old.deposit = std::to_string(5 + i * 7) + ".00";
    old.publisher = "old_" + std::to_string(i);
    platform.TakeByOther(platform.AddTask(old));
  }
  const std::filesystem::path runDirectory =
      std::filesystem::temp_directory_path() / ("velkor-bench-engine-poll-rate-" + std::to_string(::getpid()));
  std::filesystem::create_directories(runDirectory);

  settings::Settings s;
  s.userName = text::Utf8ToGbk("demo");
  s.password = text::Utf8ToGbk("demo123");
  s.shopArea = 1;
  s.zones = {true, true, true, true};
  s.praiseNowText = true;
  s.depositMin = "0";
  s.depositMax = "1000";
  s.targetCount = "999999";
  const engine::LiveSettings settings(s);
  bench::BenchEvents events;
  NoClock clock;
  engine::EngineConfig config;
  config.baseUrl = platform.baseUrl();
  config.runDirectory = runDirectory;
  engine::Engine engine(events, settings, config, clock);
  engine.LoadPublisherHistory();
  engine.work().OnStartClicked();

  // The login's few requests come first; then every request is a list request. One more
  // than the polls timed is needed: the end of the last one's time is the next one's arrival.
  const std::size_t login = 4;
  const bool warm = platform.WaitForRequests(login + static_cast<std::size_t>(warmUp), 60s);
  const double cpuStart = ProcessCpuSeconds();
  const bool done = warm && platform.WaitForRequests(login + static_cast<std::size_t>(warmUp + polls + 1), 600s);
  const double cpuEnd = ProcessCpuSeconds();
  engine.work().RequestStop();
  engine.work().JoinWork();
  std::filesystem::remove_all(runDirectory);
  if (!done) {
    std::fprintf(stderr, "the engine did not make %ld polls in time\n", warmUp + polls);
    return 1;
  }

  std::vector<Clock::time_point> arrivals;
  for (const auto& r : platform.RequestsTo("/platform/taobaoList.asp")) arrivals.push_back(r.arrival);
  const auto first = static_cast<std::size_t>(warmUp);
  const auto last = static_cast<std::size_t>(warmUp + polls);
  if (arrivals.size() <= last) {
    std::fprintf(stderr, "fewer list requests than polls asked for\n");
    return 1;
  }
  const double seconds = std::chrono::duration<double>(arrivals[last] - arrivals[first]).count();
  std::printf("polls: %ld in %.3f s: %.0f polls per second, %.1f us per poll\n", polls, seconds, polls / seconds,
              seconds / static_cast<double>(polls) * 1e6);
  std::printf("CPU time of the process (engine and platform) per poll: %.1f us\n",
              (cpuEnd - cpuStart) / static_cast<double>(polls) * 1e6);
  return 0;
}
