// SPDX-License-Identifier: MIT
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <memory>
#include <optional>
#include <string>

#include "ExitSequence.h"
#include "FatalErrorHandler.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "SingleInstance.h"
#include "WideText.h"
#include "WindowEngineEvents.h"
#include "WindowNotifications.h"
#include "engine/Engine.h"
#include "engine/LiveProxy.h"
#include "engine/NotifyingEvents.h"
#include "engine/RunPlaces.h"
#include "notify/NotifySettings.h"
#include "platform/ClockSetter.h"
#include "platform/PlatformTimeZone.h"
#include "settings/PasswordStore.h"
#include "settings/ProxySettings.h"
#include "settings/RunDirectoryLock.h"
#include "win/dialogs/NetworkSettingsDialog.h"
#include "win/dialogs/StatisticsWindow.h"
#include "win/tray/AlertSound.h"
#include "win/tray/TrayIcon.h"

using namespace velkor;

namespace {

// The system's parts the window's controls come from: the common controls (v6, through
// the manifest) and RichEdit 4.1. False when a part is missing.
bool LoadControlLibraries(win::OwnedLibrary& richEdit) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  if (!InitCommonControlsEx(&controls)) return false;
  richEdit.reset(LoadLibraryW(L"Msftedit.dll"));
  return richEdit != nullptr;
}

// Nothing is sent to an address that is not one, nor with the platform's times read in a
// guessed zone: the box says why and the program ends with 2.
std::optional<platform::PlatformTimeZoneChoice> PlatformZoneOrRefusal(const engine::RunPlaces& places,
                                                                      win::MessageBoxes& boxes) {
  if (!places.addressError.empty()) {
    boxes.Show(nullptr, L"信息：", win::WideFromUtf8(places.addressError));
    return std::nullopt;
  }
  platform::PlatformTimeZoneChoice zone = platform::ChoosePlatformTimeZone();
  if (!zone.zone) {
    boxes.Show(nullptr, L"信息：", win::WideFromUtf8(zone.error));
    return std::nullopt;
  }
  return zone;
}

// The message loop, with the window's keyboard (Tab chain, mnemonics) before dispatching.
int RunMessageLoop(const win::MainWindow& window) {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (window.PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE program, HINSTANCE, PWSTR, int show) {
  win::SystemMessageBoxes boxes;
  win::OwnedLibrary richEdit;
  if (!LoadControlLibraries(richEdit)) {
    boxes.Show(nullptr, L"严重错误！！", L"无法加载系统的界面组件（Msftedit.dll 或公用控件），程序不能启动。",
               win::MessageBoxes::Icon::Stop);
    return 1;
  }

  const engine::RunPlaces places = engine::ResolveRunPlaces(engine::ProgramDirectory(), settings::ProcessEnvironment());
  const win::SingleInstance instance(places.runDirectory);
  if (!instance.acquired()) {
    boxes.Show(nullptr, L"警告", L"您已经运行了一个程序！！", win::MessageBoxes::Icon::Stop);
    return 0;
  }
  win::InstallFatalErrorHandler();
  const std::optional<platform::PlatformTimeZoneChoice> zone = PlatformZoneOrRefusal(places, boxes);
  if (!zone) return 2;
  // One owner per run directory: a headless runner on the same files would rewrite the
  // day's history from its own copy.
  settings::RunDirectoryLock runDirectoryLock(places.runDirectory);
  if (const settings::RunDirectoryLockAttempt owner = runDirectoryLock.TryAcquire(); !owner.acquired) {
    boxes.Show(nullptr, L"警告", win::WideFromUtf8(settings::RunDirectoryBusyMessage(places.runDirectory, owner)),
               win::MessageBoxes::Icon::Stop);
    return 0;
  }

  const std::unique_ptr<settings::PasswordStore> passwords = settings::MakeSystemPasswordStore();
  engine::LiveSettings live;
  win::MainWindow window(program, {places.SettingsFile(), places.platformBaseUrl, win::AboutLinks::FromBuild()}, live,
                         *passwords, boxes);
  if (window.handle() == nullptr) return 1;

  std::unique_ptr<win::ExitSequence> exitSequence;
  win::TrayIcon tray(window.handle(), L"Velkor维柯网平台抢任务系统V3.0",
                     {.restore = [&window] { window.RestoreFromTray(); },
                      .minimise = [&window] { window.MinimiseFromTray(); },
                      .exit =
                          [&exitSequence] {
                            if (exitSequence) exitSequence->Begin();
                          }});
  window.hooks.messageFilter = [&tray](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    return tray.HandleMessage(message, wParam, lParam, result);
  };
  // The window still works without a writable run directory: saving reports its own failure.
  if (!places.problem.empty()) window.AppendNotice(win::WideFromUtf8(places.problem) + L"\r\n");

  // A won task: the tray flashes and shows its balloon, and the sound plays when asked for.
  const std::filesystem::path defaultSound = places.runDirectory / L"WAV" / L"ring.wav";
  win::WindowEngineEvents events(window.queue(), window.Targets([&window, &tray, defaultSound] {
    tray.FlashForWonTask();
    tray.ShowBalloon(L"任务提示", L"您接到一个任了，赶快去看看吧", NIIF_INFO, 6000, true);
    if (!window.form().Checked(win::ControlId::SoundAlert)) return;
    // The path as the box shows it: a file name never passes through GBK.
    const std::wstring chosen = window.form().Text(win::ControlId::SoundPath);
    win::PlayAlertSound(chosen.empty() ? defaultSound : std::filesystem::path(chosen));
  }));
  // The events also go out through the channels of the settings' section 通知; the
  // channels' secrets are kept apart from the account's.
  engine::NotifyingEvents notifying(events);
  // The proxy of 网络设置... (else the environment's) for the platform and the channels alike.
  const std::unique_ptr<settings::PasswordStore> proxySecrets = settings::MakeProxySecretStore();
  const auto proxy =
      std::make_shared<engine::LiveProxy>(settings::LoadProxySetting(places.SettingsFile(), proxySecrets.get()));
  notify::ChannelOptions channelOptions;
  channelOptions.proxyFor = engine::ChannelProxy(proxy);
  const std::unique_ptr<settings::PasswordStore> notifySecrets = notify::MakeNotifySecretStore();
  win::WindowNotifications notifications(window, notifying, places.SettingsFile(), *notifySecrets, channelOptions);

  platform::SystemClockSetter clock;
  engine::EngineConfig config;
  config.baseUrl = places.platformBaseUrl;
  config.runDirectory = places.runDirectory;
  config.platformZone = zone->zone;
  config.request.proxyFor = engine::RequestProxy(proxy);
  engine::Engine engine(notifying, live, config, clock);
  exitSequence = std::make_unique<win::ExitSequence>(window, engine.work(), [&tray] { tray.Remove(); });
  std::unique_ptr<win::StatisticsWindow> statistics;

  window.hooks.startClicked = [&engine] { engine.work().OnStartClicked(); };
  window.hooks.grabbedCountEdited = [&engine](const std::string& gbk) { engine.SetGrabbedCountText(gbk); };
  window.hooks.closeRequested = [&exitSequence] { exitSequence->Begin(); };
  window.hooks.notifySettingsRequested = [&notifications] { notifications.OpenDialog(); };
  window.hooks.networkSettingsRequested = [&window, &places, &proxySecrets, proxy] {
    win::ShowNetworkSettingsDialog(window.handle(), places.SettingsFile(), *proxySecrets,
                                   win::EnvironmentProxyFor(places.platformBaseUrl),
                                   [proxy](const settings::ProxySetting& setting) { proxy->Set(setting); });
  };
  window.hooks.statisticsRequested = [&window, &engine, &statistics] {
    if (!statistics) {
      statistics =
          std::make_unique<win::StatisticsWindow>(window.handle(), [&engine] { return engine.StatisticsSnapshot(); });
    }
    statistics->Open();
  };

  engine.LoadPublisherHistory();
  ShowWindow(window.handle(), show);
  UpdateWindow(window.handle());
  SetFocus(window.form()[win::ControlId::UserName]);
  const int status = RunMessageLoop(window);
  // The exit sequence destroyed the window only after the work had ended.
  window.hooks = {};
  return status;
}
