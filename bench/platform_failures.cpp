// SPDX-License-Identifier: MIT
// How the engine behaves when the platform does not: the time from a stop to the end of
// the work while the login, a list page or an accept never gets its answer, and how many
// login requests a failing platform gets per minute. With the program's own figures (90 s
// request time-out, 10 s accept grace, 2 s throttle pause). Not a test.
//
// usage: bench_platform_failures [SECONDS]   (how long to count logins; default 60)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/BenchEvents.h"
#include "bench/BenchRun.h"
#include "engine/Engine.h"
#include "grabbing/DateStamp.h"
#include "tools/fake-platform/FakePlatform.h"

namespace {

using namespace velkor;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

settings::Settings Scanning() {
  settings::Settings s = bench::DemoAccountSettings();
  s.takerAccount = "buyer";
  s.zones = {true, false, false, false};
  s.targetCount = "9";
  return s;
}

// An engine with the program's figures against the platform, in a run directory of its own.
struct Run {
  explicit Run(const std::string& baseUrl)
      : directory(std::filesystem::temp_directory_path() /
                  ("velkor-bench-failures-" + std::to_string(::getpid()) + "-" + std::to_string(++serial))),
        settings(Scanning()) {
    std::filesystem::create_directories(directory / "LOG");
    engine::EngineConfig config;
    config.baseUrl = baseUrl;
    config.runDirectory = directory;
    engine = std::make_unique<engine::Engine>(events, settings, std::move(config), clock);
  }
  ~Run() {
    engine.reset();
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }

  static inline int serial = 0;
  std::filesystem::path directory;
  bench::BenchEvents events;
  engine::LiveSettings settings;
  bench::NoClockSetter clock;
  std::unique_ptr<engine::Engine> engine;
};

// Waits until the request is under way, stops, and measures until the work has ended.
void StopLatency(const char* name, const std::string& target, std::size_t requestsBeforeIt, bool withTask) {
  fake::FakePlatform platform;
  if (withTask) {
    fake::TaskSpec task;
    task.publisher = "seller";
    task.acceptPath = "k_jieshou.asp?id=77";
    task.orderNumber = "VK00000077";
    platform.AddTask(task);
  }
  fake::Answer never = fake::Answer::Lost();
  never.delay = 200s;
  platform.Script(target, never);
  Run run(platform.baseUrl());
  run.engine->work().OnStartClicked();
  if (!platform.WaitForRequests(requestsBeforeIt, 10s)) {
    std::printf("%-8s the request never came\n", name);
    return;
  }
  std::this_thread::sleep_for(200ms);  // well under way
  const auto stopAt = Clock::now();
  run.engine->work().OnStartClicked();  // Stop
  while (run.engine->work().IsWorkRunning() && Clock::now() - stopAt < 200s) std::this_thread::sleep_for(1ms);
  std::printf("%-8s stop -> work ended: %9.1f ms\n", name, Ms(Clock::now() - stopAt));
}

// Login requests a platform that fails every one of them gets in the given time.
void LoginsAgainstAFailingPlatform(const char* name, const fake::Answer& failure, std::chrono::seconds span) {
  fake::FakePlatform platform;
  for (int i = 0; i < 10000; ++i) platform.Script(std::string(fake::FakePlatform::kLoginTarget), failure);
  Run run(platform.baseUrl());
  const auto start = Clock::now();
  run.engine->work().OnStartClicked();
  while (Clock::now() - start < span) {
    if (platform.PendingScripts() < 1000) {
      for (int i = 0; i < 10000; ++i) platform.Script(std::string(fake::FakePlatform::kLoginTarget), failure);
    }
    std::this_thread::sleep_for(5ms);
  }
  const std::size_t logins = platform.RequestsTo(fake::FakePlatform::kLoginTarget).size();
  run.engine->work().OnStartClicked();  // Stop
  while (run.engine->work().IsWorkRunning()) std::this_thread::sleep_for(1ms);
  const double minutes = std::chrono::duration<double>(span).count() / 60.0;
  std::printf("%-24s %8zu login requests in %lld s: %10.0f per minute\n", name, logins,
              static_cast<long long>(span.count()), static_cast<double>(logins) / minutes);
}

}  // namespace

int main(int argc, char** argv) {
  const std::chrono::seconds span(argc > 1 ? std::atoi(argv[1]) : 60);
  std::printf("stop latency, the request never answered:\n");
  StopLatency("login", std::string(fake::FakePlatform::kLoginTarget), 1, false);
  StopLatency("list", fake::FakePlatform::ListTarget(1, 0, grabbing::DateStamp(grabbing::TodayFromLocalClock())), 3,
              false);
  StopLatency("accept", "/platform/k_jieshou.asp?id=77", 4, true);

  std::printf("login requests against a failing platform:\n");
  LoginsAgainstAFailingPlatform("HTTP 500", fake::Answer::Html("<html>Internal Server Error</html>", 500), span);
  LoginsAgainstAFailingPlatform("closed without answer", fake::Answer::Empty(), span);
  return 0;
}
