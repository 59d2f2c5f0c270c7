// SPDX-License-Identifier: MIT
// Draws the statistics window after a real run into a PNG file for the documentation:
//   app_statistics_screenshot <output.png> [SECONDS]   (default 120)
// The real engine with the adaptive pacing scans a fake platform on 127.0.0.1 that
// throttles more than 10 list requests a second and answers list requests 30 ms late.
// Tasks come at random moments (a fixed seed) 0.25-0.5 s apart, each takeable until the
// next one comes; some come from a blacklisted publisher, some lie outside the deposit
// range, and a publisher's sixth task of the day is over the daily limit. The figures are
// the run's own, so they vary a little with the machine's load. Not a test.
#include <QApplication>
#include <QPixmap>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "bench/BenchEvents.h"
#include "bench/BenchRun.h"
#include "engine/Engine.h"
#include "statisticswindow/StatisticsWindow.h"
#include "support/TempDir.h"
#include "text/Encoding.h"
#include "tools/fake-platform/FakePlatform.h"

using namespace velkor;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

settings::Settings RunSettings() {
  settings::Settings s = bench::DemoAccountSettings();
  s.zones = {true, false, false, false};  // zone 0: every task waiting for a taker, on one page
  s.depositMin = "10";
  s.depositMax = "250";
  s.publisherBlacklist = text::Utf8ToGbk("张三");
  s.autoFilter = true;
  s.perPublisherLimit = "5";
  s.adaptivePacing = true;
  return s;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2 || argc > 3) return 2;
  const long seconds = argc == 3 ? std::atol(argv[2]) : 120;
  if (seconds < 1) return 2;
  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));

  fake::FakePlatform::Options options;
  options.throttle = {10, 1000ms};
  options.listDelay = 30ms;
  fake::FakePlatform platform(options);
  if (!platform.listening()) return 1;

  const testing::TempDir runDirectory;
  const engine::LiveSettings live(RunSettings());
  bench::BenchEvents events;
  bench::NoClockSetter clock;
  engine::EngineConfig config;
  config.baseUrl = platform.baseUrl();
  config.runDirectory = runDirectory.path();
  engine::Engine engine(events, live, config, clock);
  engine.LoadPublisherHistory();
  engine.work().OnStartClicked();

  std::mt19937 random(20100621);
  std::uniform_real_distribution<double> gap(250, 500);
  std::uniform_int_distribution<int> publisher(0, 59);
  std::uniform_int_distribution<int> deposit(5, 300);
  const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
  Clock::time_point next = Clock::now();
  int previous = 0;
  while (next < end) {
    std::this_thread::sleep_until(next);
    if (previous != 0) platform.TakeByOther(previous);  // another taker wins what is left
    fake::TaskSpec task;
    const int who = publisher(random);
    task.publisher = who == 0 ? "张三" : "seller_" + std::to_string(who);
    task.deposit = std::to_string(deposit(random)) + ".00";
    previous = platform.AddTask(task);
    next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(gap(random)));
  }
  engine.work().RequestStop();
  engine.work().JoinWork();

  statisticswindow::StatisticsWindow window([&engine] { return engine.StatisticsSnapshot(); });
  window.resize(900, 640);
  window.show();
  window.Refresh();
  QApplication::processEvents();
  return window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
