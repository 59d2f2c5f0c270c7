// SPDX-License-Identifier: MIT
#include "HeadlessRun.h"

#include "cli/RunSettings.h"
#include "cli/TerminalEvents.h"
#include "engine/Engine.h"
#include "settings/RunDirectoryLock.h"

namespace velkor::cli {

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

int RunHeadless(const RunnerOptions& options, const engine::EngineConfig& config, bool colours,
                settings::PasswordStore& passwords, platform::ClockSetter& clock, const StopRequestWait& waitForStop,
                const ExitAtOnce& exitAtOnce, std::ostream& out, std::ostream& err) {
  // One owner per run directory, the window included: two programs would each rewrite the
  // day's history from their own copy and accept with one account side by side.
  settings::RunDirectoryLock owner(config.runDirectory);
  if (const settings::RunDirectoryLockAttempt attempt = owner.TryAcquire(); !attempt.acquired) {
    err << "velkor-grab: " << settings::RunDirectoryBusyMessage(config.runDirectory, attempt)
        << "没有向平台发送任何请求。\n";
    return kExitUsage;
  }
  const std::filesystem::path file = config.runDirectory / "Configuration.dll";
  RunSettings run = LoadRunSettings(file, passwords);
  if (!run.refusal.empty()) {
    err << "velkor-grab: " << run.refusal << "\n";
    return kExitUsage;
  }
  settings::Settings& loaded = run.settings;
  err << "velkor-grab: settings from " << file.string() << "; platform " << config.baseUrl << "\n";
  loaded.delayEnabled = options.delaySeconds.has_value();
  loaded.delaySeconds = options.delaySeconds.value_or(std::string());

  const engine::LiveSettings settings(std::move(loaded));
  TerminalEvents events(out, err, colours);
  engine::Engine engine(events, settings, config, clock);
  engine.LoadPublisherHistory();

  engine::StartStop& work = engine.work();
  work.OnStartClicked();
  bool stopAsked = false;
  while (work.IsWorkRunning()) {
    if (const int signal = waitForStop(std::chrono::milliseconds(100)); signal != 0) {
      if (stopAsked) {
        err << "velkor-grab: asked again to stop; exiting at once\n";
        err.flush();
        exitAtOnce(kExitSignalBase + signal);
        return kExitSignalBase + signal;
      }
      stopAsked = true;
      err << "velkor-grab: stopping (a second Ctrl-C or SIGTERM exits at once)\n";
      work.RequestStop();
    }
    if (!stopAsked && events.OutputClosed()) {
      stopAsked = true;
      err << "velkor-grab: standard output is closed; stopping\n";
      work.RequestStop();
    }
  }
  work.JoinWork();

  const engine::WorkEnd why = engine.lastWorkEnd();
  switch (why) {
    case engine::WorkEnd::LoginRefused:
      err << "velkor-grab: the platform refused the login: " << events.LastMessage() << "\n";
      break;
    case engine::WorkEnd::LoginNotReady:
      err << "velkor-grab: the login did not reach the platform's logged-in page with the user's level "
             "(用户等级); nothing was started\n";
      break;
    case engine::WorkEnd::PlatformRefused:
      err << "velkor-grab: the platform refused the user on an accept; the scan stopped\n";
      break;
    case engine::WorkEnd::ReloginRefused:
      err << "velkor-grab: the platform refused the login made again during the work; the scan stopped\n";
      break;
    default:
      break;
  }
  return ExitStatusOf(why);
}

}  // namespace velkor::cli
