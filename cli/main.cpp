// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/HeadlessRun.h"
#include "cli/RunnerOptions.h"
#include "cli/SettingsCommand.h"
#include "cli/TestNotifyCommand.h"
#include "engine/LiveProxy.h"
#include "engine/RunPlaces.h"
#include "notify/NotifySettings.h"
#include "platform/ClockSetter.h"
#include "platform/PlatformTimeZone.h"
#include "settings/PasswordStore.h"
#include "settings/ProxySettings.h"

int main(int argc, char** argv) {
  using namespace velkor;
  // `velkor-grab settings ...` edits the settings file and never starts a run.
  if (argc > 1 && std::string(argv[1]) == cli::kSettingsCommand) {
    return cli::SettingsCommandMain(std::vector<std::string>(argv + 2, argv + argc));
  }
  const cli::ParsedArguments parsed = cli::ParseRunnerArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::cerr << "velkor-grab: " << parsed.error << "\n用法见 velkor-grab --help。\n";
    return cli::kExitUsage;
  }
  if (parsed.options.help) {
    std::cout << cli::HelpText();
    return cli::kExitWorkEnded;
  }

  // A closed standard output must end the run through a failed write, not kill it.
  std::signal(SIGPIPE, SIG_IGN);
  // Ctrl-C and SIGTERM are taken synchronously by the main thread: blocked here, before
  // any thread starts, so that every thread inherits the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  const cli::StopRequestWait waitForStop = [&stopSignals](std::chrono::milliseconds timeout) {
    timespec wait{static_cast<time_t>(timeout.count() / 1000), static_cast<long>(timeout.count() % 1000) * 1000000L};
    const int signal = sigtimedwait(&stopSignals, nullptr, &wait);
    return signal > 0 ? signal : 0;
  };
  // The second stop request: no destructor runs and no thread is waited for.
  const cli::ExitAtOnce exitAtOnce = [](int status) { std::_Exit(status); };

  const engine::RunPlaces places = engine::ResolveRunPlaces(engine::ProgramDirectory(), settings::ProcessEnvironment());
  if (!places.problem.empty()) std::cerr << "velkor-grab: " << places.problem << '\n';
  // The channels' secrets are where the window keeps them: the desktop's store, else the file.
  const std::unique_ptr<settings::PasswordStore> notifySecrets = notify::MakeNotifySecretStore();
  // The proxy of the settings file (its password from the secret store), else the environment's.
  const std::unique_ptr<settings::PasswordStore> proxySecrets = settings::MakeProxySecretStore();
  const settings::ProxySetting proxySetting = settings::LoadProxySetting(places.SettingsFile(), proxySecrets.get());
  if (const std::optional<std::string> problem = settings::CheckProxyUrl(proxySetting.url)) {
    std::cerr << "velkor-grab: " << places.SettingsFile().string() << "：" << *problem << "\n没有发送任何请求。\n";
    return cli::kExitUsage;
  }
  const auto proxy = std::make_shared<engine::LiveProxy>(proxySetting);
  notify::ChannelOptions channelOptions;
  channelOptions.proxyFor = engine::ChannelProxy(proxy);
  if (parsed.options.testNotify) {
    // A single send and no work to stop: Ctrl-C ends it the ordinary way.
    pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);
    return cli::TestNotifyCommand(places.SettingsFile(), notifySecrets.get(), channelOptions, std::cout, std::cerr);
  }
  // Nothing is sent to an address that is not one, nor with the platform's times read in a guessed zone.
  if (!places.addressError.empty()) {
    std::cerr << "velkor-grab: " << places.addressError << '\n';
    return cli::kExitUsage;
  }
  const platform::PlatformTimeZoneChoice zone = platform::ChoosePlatformTimeZone();
  if (!zone.zone) {
    std::cerr << "velkor-grab: " << zone.error << '\n';
    return cli::kExitUsage;
  }
  engine::EngineConfig config;
  config.baseUrl = places.platformBaseUrl;
  config.runDirectory = places.runDirectory;
  config.platformZone = zone.zone;
  config.request.proxyFor = engine::RequestProxy(proxy);
  const settings::ProxyRoute route = proxy->RouteFor(config.baseUrl);
  std::cerr << "velkor-grab: " << (route.proxy.empty() ? std::string("no proxy") : "proxy " + route.shown)
            << (route.proxy.empty() || proxySetting.url.empty() ? "" : " (代理)")
            << (route.proxy.empty() || !proxySetting.url.empty() ? "" : " (environment)") << " for the platform\n";
  settings::SecretServicePasswordStore passwords;
  platform::SystemClockSetter clock;
  cli::RunNotifications notifications;
  notifications.secrets = notifySecrets.get();
  notifications.channels = channelOptions;
  return cli::RunHeadless(parsed.options, config, isatty(STDOUT_FILENO) == 1, passwords, clock, waitForStop, exitAtOnce,
                          std::cout, std::cerr, notifications);
}
