// SPDX-License-Identifier: MIT
#include "HeadlessRun.h"

#include "cli/TerminalWindow.h"
#include "grabbing/Engine.h"
#include "settings/SettingsFile.h"

namespace velkor::cli {

int RunHeadless(const RunnerOptions& options, const HeadlessRunPlaces& places, settings::PasswordStore& passwords,
                platform::ClockSetter& clock, const StopRequestWait& waitForStop, std::ostream& out,
                std::ostream& err) {
  const std::filesystem::path file = places.runDirectory / "Configuration.dll";
  settings::Settings settings = settings::LoadSettings(file, passwords);
  err << "velkor-grab: settings from " << file.string() << "; platform " << places.baseUrl << "\n";
  settings.delayEnabled = options.delaySeconds.has_value();
  settings.delaySeconds = options.delaySeconds.value_or(std::string());

  TerminalWindow window(std::move(settings), out, err, places.colours);
  grabbing::EngineConfig config;
  config.baseUrl = places.baseUrl;
  config.runDirectory = places.runDirectory;
  config.request = places.request;
  config.throttlePauseMs = places.throttlePauseMs;
  config.msPerDelaySecond = places.msPerDelaySecond;
  grabbing::Engine engine(window, std::move(config), clock);
  engine.LoadPublisherHistory();

  engine.OnStartClicked();
  bool stopAsked = false;
  while (engine.IsWorkRunning()) {
    if (waitForStop(std::chrono::milliseconds(100)) && !stopAsked) {
      stopAsked = true;
      err << "velkor-grab: stopping; the work ends at its next check\n";
      engine.RequestStop();
    }
  }
  engine.JoinWork();

  switch (engine.lastLoginOutcome()) {
    case platform::LoginOutcome::WrongUserName:
    case platform::LoginOutcome::WrongPassword:
      err << "velkor-grab: the platform refused the login: " << window.LastMessage() << "\n";
      return kExitLoginFailed;
    case platform::LoginOutcome::NotReady:
      err << "velkor-grab: the login did not reach the platform's logged-in page with the user's level "
             "(用户等级); nothing was started\n";
      return kExitLoginFailed;
    case platform::LoginOutcome::Stopped:
    case platform::LoginOutcome::LoggedIn:
      break;
  }
  return kExitWorkEnded;
}

}  // namespace velkor::cli
