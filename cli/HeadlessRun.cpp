// SPDX-License-Identifier: MIT
#include "HeadlessRun.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "cli/PacingChoice.h"
#include "cli/RunSettings.h"
#include "cli/TerminalEvents.h"
#include "engine/Engine.h"
#include "engine/NotifyingEvents.h"
#include "grabbing/PacingMemory.h"
#include "settings/RunDirectoryLock.h"
#include "statistics/MetricsServer.h"
#include "statistics/PeriodicSummary.h"
#include "statistics/SummaryLine.h"

namespace velkor::cli {
namespace {

// The heads of the runner's summary lines on standard error.
constexpr char kPeriodicSummaryHead[] = "统计：";
constexpr char kFinalSummaryHead[] = "本次统计：";
constexpr char kAskedAgain[] = "再次收到停止请求，立即退出";

}  // namespace

int ExitStatusOf(engine::WorkEnd why) {
  switch (why) {
    case engine::WorkEnd::StoppedByUser:
    case engine::WorkEnd::TargetReached:
      return kExitWorkEnded;
    case engine::WorkEnd::LoginRefused:
    case engine::WorkEnd::LoginNotReady:
      return kExitLoginFailed;
    case engine::WorkEnd::SettingsRefused:
      return kExitUsage;
    case engine::WorkEnd::PlatformRefused:
    case engine::WorkEnd::ReloginRefused:
      return kExitStoppedByPlatform;
    case engine::WorkEnd::Failed:
      break;
  }
  return kExitFailed;
}

namespace {

// The lines that say how the lists will be polled and from which gap.
void SayPacing(const RunnerOptions& options, const RunSettings& run, const settings::Settings& loaded,
               const engine::EngineConfig& config, std::ostream& err) {
  const PacingSource source = options.pacing ? PacingSource::Option
                              : run.pacingInFile ? PacingSource::SettingsFile
                                                 : PacingSource::Default;
  err << "velkor-grab: " << PacingText(loaded, source) << "\n";
  if (const auto starting = StartingPaceText(loaded, grabbing::PacingMemory(config.runDirectory, config.baseUrl))) {
    err << "velkor-grab: " << *starting << "\n";
  }
}

// Serves the run's figures at the address of --metrics, counting the scrapes; false (and
// said) when the address cannot be had.
bool ServeMetrics(const MetricsAddress& address, engine::Engine& engine, std::atomic<std::uint64_t>& scrapes,
                  std::optional<statistics::MetricsServer>& metrics, std::ostream& err) {
  metrics.emplace([&engine, &scrapes] {
    scrapes.fetch_add(1);
    return engine.StatisticsSnapshot();
  });
  const statistics::ServerStart started = metrics->Start(address.host, address.port);
  if (!started.ok) {
    err << "velkor-grab: --metrics：" << started.error << "。没有向平台发送任何请求。\n";
    return false;
  }
  const std::string shown = address.host.find(':') != std::string::npos ? "[" + address.host + "]" : address.host;
  err << "velkor-grab: 统计数据：http://" << shown << ":" << started.port << "/metrics\n";
  return true;
}

// How the work ended, when the log alone would leave the user guessing.
void SayWhyItEnded(engine::WorkEnd why, const TerminalEvents& events, std::ostream& err) {
  switch (why) {
    case engine::WorkEnd::LoginRefused:
      err << "velkor-grab: 平台拒绝登录：" << events.LastMessage() << "\n";
      break;
    case engine::WorkEnd::LoginNotReady:
      err << "velkor-grab: 登录后没有看到显示用户等级（用户等级）的平台页面，没有开始工作\n";
      break;
    case engine::WorkEnd::PlatformRefused:
      err << "velkor-grab: 接手任务时平台拒绝了该用户，已停止扫描\n";
      break;
    case engine::WorkEnd::ReloginRefused:
      err << "velkor-grab: 工作中重新登录被平台拒绝，已停止扫描\n";
      break;
    default:
      break;
  }
}

// Waits for the work to end. The first stop request (or a closed standard output) is the
// Stop click; a second one ends the process at once: its exit status is returned then.
std::optional<int> WaitForTheWork(engine::StartStop& work, TerminalEvents& events,
                                  const statistics::SnapshotProvider& snapshot, const RunnerSurroundings& around,
                                  bool& stopAsked) {
  while (work.IsWorkRunning()) {
    if (const int signal = around.waitForStop(std::chrono::milliseconds(100)); signal != 0) {
      if (stopAsked) {
        events.PrintNote(kAskedAgain);
        events.PrintNote(kFinalSummaryHead + statistics::SummaryLine(snapshot()));
        around.exitAtOnce(kExitSignalBase + signal);
        return kExitSignalBase + signal;
      }
      stopAsked = true;
      events.PrintNote("正在停止（再按一次 Ctrl-C 或再发一次 SIGTERM 立即退出）");
      work.RequestStop();
    }
    if (!stopAsked && events.OutputClosed()) {
      stopAsked = true;
      events.PrintNote("标准输出已关闭，正在停止");
      work.RequestStop();
    }
  }
  return std::nullopt;
}

// How the run ended (velkor_target_reached) and its last counts reach a fleet's Prometheus
// only through a scrape after the end: a run that ended by itself waits for one, boundedly.
void WaitForFinalScrape(const std::atomic<std::uint64_t>& scrapes, std::chrono::milliseconds bound,
                        TerminalEvents& events, const StopRequestWait& waitForStop) {
  const std::uint64_t before = scrapes.load();
  events.PrintNote("最终统计数据留在 /metrics 上，直到被读取一次（最多 " + std::to_string(bound.count() / 1000) +
                   " 秒；按 Ctrl-C 结束等待）");
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (scrapes.load() == before && std::chrono::steady_clock::now() < deadline) {
    if (waitForStop(std::chrono::milliseconds(100)) != 0) break;
  }
}

}  // namespace

int RunHeadless(const RunnerOptions& options, const engine::EngineConfig& config, const RunnerSurroundings& around,
                const RunNotifications& notifications) {
  std::ostream& err = around.err;
  // One owner per run directory, the window included: two programs would each rewrite the
  // day's history from their own copy and accept with one account side by side.
  settings::RunDirectoryLock owner(config.runDirectory);
  if (const settings::RunDirectoryLockAttempt attempt = owner.TryAcquire(); !attempt.acquired) {
    err << "velkor-grab: " << settings::RunDirectoryBusyMessage(config.runDirectory, attempt)
        << "没有向平台发送任何请求。\n";
    return kExitUsage;
  }
  const std::filesystem::path file = config.runDirectory / "Configuration.dll";
  RunSettings run = LoadRunSettings(file, around.passwords);
  if (!run.refusal.empty()) {
    err << "velkor-grab: " << run.refusal << "\n";
    return kExitUsage;
  }
  settings::Settings& loaded = run.settings;
  err << "velkor-grab: 设置文件 " << file.string() << "；平台 " << config.baseUrl << "\n";
  ApplyPacing(options.pacing, loaded);
  SayPacing(options, run, loaded, config, err);

  const engine::LiveSettings settings(std::move(loaded));
  TerminalEvents events(around.out, err, around.colours);
  engine::NotifyingEvents notifying(events);
  StartRunNotifications(notifying, events, file, notifications, err);
  engine::Engine engine(notifying, settings, config, around.clock);
  const statistics::SnapshotProvider snapshot = [&engine] { return engine.StatisticsSnapshot(); };
  // Served for the whole run; an address that cannot be had ends the run before anything is sent.
  std::atomic<std::uint64_t> scrapes{0};
  std::optional<statistics::MetricsServer> metrics;
  if (options.metrics && !ServeMetrics(*options.metrics, engine, scrapes, metrics, err)) return kExitUsage;
  engine.LoadPublisherHistory();

  engine::StartStop& work = engine.work();
  work.OnStartClicked();
  std::optional<statistics::PeriodicSummary> periodic;
  if (options.statsEvery) {
    periodic.emplace(*options.statsEvery, snapshot,
                     [&events](const std::string& line) { events.PrintNote(kPeriodicSummaryHead + line); });
  }
  bool stopAsked = false;
  if (const std::optional<int> status = WaitForTheWork(work, events, snapshot, around, stopAsked)) return *status;
  work.JoinWork();
  if (periodic) periodic->Stop();
  // Every run ends with its figures, whatever ended it.
  events.PrintNote(kFinalSummaryHead + statistics::SummaryLine(snapshot()));
  // The last notifications go out before the program ends; a second stop request does not wait for them.
  if (const int signal = WaitForLastNotifications(notifying, notifications.drainBound, around.waitForStop, err);
      signal != 0 && stopAsked) {
    events.PrintNote(kAskedAgain);
    around.exitAtOnce(kExitSignalBase + signal);
    return kExitSignalBase + signal;
  }
  if (metrics && !stopAsked && options.finalScrapeWait.count() > 0) {
    WaitForFinalScrape(scrapes, options.finalScrapeWait, events, around.waitForStop);
  }

  const engine::WorkEnd why = engine.lastWorkEnd();
  SayWhyItEnded(why, events, err);
  // Records of won tasks that never reached the disk outweigh how the work ended: the next
  // run would not know those publishers were served today.
  if (engine.UnsavedHistoryRecords() > 0) return kExitHistoryUnsaved;
  return ExitStatusOf(why);
}

}  // namespace velkor::cli
