// SPDX-License-Identifier: MIT
#include "HeadlessRun.h"

#include "cli/TerminalEvents.h"
#include "engine/Engine.h"
#include "settings/SettingsFile.h"

namespace velkor::cli {

int RunHeadless(const RunnerOptions& options, const engine::EngineConfig& config, bool colours,
                settings::PasswordStore& passwords, platform::ClockSetter& clock, const StopRequestWait& waitForStop,
                std::ostream& out, std::ostream& err) {
  const std::filesystem::path file = config.runDirectory / "Configuration.dll";
  settings::Settings loaded = settings::LoadSettings(file, passwords);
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
    if (waitForStop(std::chrono::milliseconds(100)) && !stopAsked) {
      stopAsked = true;
      err << "velkor-grab: stopping; the work ends at its next check\n";
      work.RequestStop();
    }
  }
  work.JoinWork();

  switch (engine.lastWorkEnd()) {
    case engine::WorkEnd::LoginRefused:
      err << "velkor-grab: the platform refused the login: " << events.LastMessage() << "\n";
      return kExitLoginFailed;
    case engine::WorkEnd::LoginNotReady:
      err << "velkor-grab: the login did not reach the platform's logged-in page with the user's level "
             "(用户等级); nothing was started\n";
      return kExitLoginFailed;
    default:
      break;
  }
  return kExitWorkEnded;
}

}  // namespace velkor::cli
