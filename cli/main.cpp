// SPDX-License-Identifier: MIT
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/ConsoleOutput.h"
#include "cli/HeadlessRun.h"
#include "cli/ProgramArguments.h"
#include "cli/RunnerOptions.h"
#include "cli/SettingsCommand.h"
#include "cli/StopRequests.h"
#include "cli/TestNotifyCommand.h"
#include "engine/LiveProxy.h"
#include "engine/RunPlaces.h"
#include "notify/NotifySettings.h"
#include "platform/ClockSetter.h"
#include "platform/PlatformTimeZone.h"
#include "settings/PasswordStore.h"
#include "settings/ProxySettings.h"

namespace {

using namespace velkor;

// Which way the platform is reached, said once: the setting, the environment, or directly.
void SayTheWayToThePlatform(const settings::ProxyRoute& route, bool fromTheSetting) {
  if (route.proxy.empty()) {
    std::cerr << "velkor-grab: 不经代理直接连接平台\n";
  } else {
    std::cerr << "velkor-grab: 经代理 " << route.shown << " 连接平台（" << (fromTheSetting ? "设置的代理" : "环境变量")
              << "）\n";
  }
}

// The engine's configuration for these places; nothing (and said why) when nothing may be
// sent: to an address that is not one, or with the platform's times read in a guessed zone.
std::optional<engine::EngineConfig> EngineConfigFor(const engine::RunPlaces& places,
                                                    const std::shared_ptr<engine::LiveProxy>& proxy) {
  if (!places.addressError.empty()) {
    std::cerr << "velkor-grab: " << places.addressError << '\n';
    return std::nullopt;
  }
  const platform::PlatformTimeZoneChoice zone = platform::ChoosePlatformTimeZone();
  if (!zone.zone) {
    std::cerr << "velkor-grab: " << zone.error << '\n';
    return std::nullopt;
  }
  engine::EngineConfig config;
  config.baseUrl = places.platformBaseUrl;
  config.runDirectory = places.runDirectory;
  config.platformZone = zone.zone;
  config.request.proxyFor = engine::RequestProxy(proxy);
  return config;
}

// A run (or the notification test) as the command line asked for it.
int RunAsAsked(const cli::RunnerOptions& options) {
  // UTF-8 and colours on the Windows console; on Linux a closed standard output ends the
  // run through a failed write instead of killing it.
  cli::PrepareConsoleOutput();
  // Ctrl-C and SIGTERM (on Windows also Ctrl-Break and the console's close) are taken by
  // the main thread: from here on, before any thread starts.
  cli::StopRequests stopRequests;
  const cli::StopRequestWait waitForStop = [&stopRequests](std::chrono::milliseconds timeout) {
    return stopRequests.Wait(timeout);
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
  if (options.testNotify) {
    // A single send and no work to stop: Ctrl-C ends it the ordinary way.
    stopRequests.Release();
    return cli::TestNotifyCommand(places.SettingsFile(), notifySecrets.get(), channelOptions, std::cout, std::cerr);
  }
  const std::optional<engine::EngineConfig> config = EngineConfigFor(places, proxy);
  if (!config) return cli::kExitUsage;
  SayTheWayToThePlatform(proxy->RouteFor(config->baseUrl), !proxySetting.url.empty());

  const std::unique_ptr<settings::PasswordStore> passwords = settings::MakeSystemPasswordStore();
  platform::SystemClockSetter clock;
  cli::RunNotifications notifications;
  notifications.secrets = notifySecrets.get();
  notifications.channels = channelOptions;
  const cli::RunnerSurroundings around{.colours = cli::StandardOutputShowsColours(),
                                       .passwords = *passwords,
                                       .clock = clock,
                                       .waitForStop = waitForStop,
                                       .exitAtOnce = exitAtOnce,
                                       .out = std::cout,
                                       .err = std::cerr};
  return cli::RunHeadless(options, *config, around, notifications);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = cli::ProgramArguments(argc, argv);
  // `velkor-grab settings ...` edits the settings file and never starts a run.
  if (!arguments.empty() && arguments.front() == cli::kSettingsCommand) {
    return cli::SettingsCommandMain(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
  }
  const cli::ParsedArguments parsed = cli::ParseRunnerArguments(arguments);
  if (!parsed.error.empty()) {
    std::cerr << "velkor-grab: " << parsed.error << "\n用法见 velkor-grab --help。\n";
    return cli::kExitUsage;
  }
  if (parsed.options.help) {
    std::cout << cli::HelpText();
    return cli::kExitWorkEnded;
  }
  return RunAsAsked(parsed.options);
}
