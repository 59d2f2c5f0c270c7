// SPDX-License-Identifier: MIT
#include <QApplication>
#include <memory>

#include "CrispFrameStyle.h"
#include "ExitSequence.h"
#include "FatalErrorHandler.h"
#include "GbkConversion.h"
#include "MainWindow.h"
#include "NetworkSettings.h"
#include "PluginSoundPlayer.h"
#include "QtDialogs.h"
#include "QtEngineEvents.h"
#include "QtTranslations.h"
#include "SingleInstance.h"
#include "StatisticsWindowOpener.h"
#include "StopSignals.h"
#include "TrayAvailability.h"
#include "TrayIconPort.h"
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
#include "settings/SecretServicePasswordStore.h"
#include "tray/BuiltInIcons.h"
#include "tray/TrayIcon.h"

using namespace velkor;

int main(int argc, char* argv[]) {
  // The fatal error handler re-executes the program in this mode to show its box.
  if (const std::optional<int> code = app::FatalErrorBoxCode(argc, argv)) {
    app::ClearInheritedSignalMask();
    QApplication application(argc, argv);
    (void)app::InstallQtChineseTranslations(application);
    app::QtDialogs dialogs;
    app::ShowFatalErrorBox(dialogs, *code);
    return 0;
  }

  QApplication application(argc, argv);
  if (const auto texts = app::InstallQtChineseTranslations(application); !texts.loaded)
    qWarning("%s: %s", qPrintable(texts.error), qPrintable(texts.file));
  // Fusion, with the frames kept whole at fractional scale factors.
  QApplication::setStyle(new app::CrispFrameStyle);
  // Closing the window starts the exit sequence; the program ends when it is done.
  QApplication::setQuitOnLastWindowClosed(false);
  // Taken from the start, so that a stop request never finds the default action; it is
  // acted on once the window's exit sequence exists.
  app::StopSignals stopSignals;

  app::QtDialogs dialogs;
  app::SingleInstance instance;
  if (!instance.TryAcquire()) {
    dialogs.ShowMessage(QStringLiteral("警告"), QStringLiteral("您已经运行了一个程序！！"), app::Dialogs::Icon::Stop);
    return 0;
  }

  app::InstallFatalErrorHandler();

  const engine::RunPlaces places = engine::ResolveRunPlaces(engine::ProgramDirectory(), settings::ProcessEnvironment());
  // The window still opens: saving reports its own failure, and the sound is not essential.
  if (!places.problem.empty()) qWarning("velkor-grabber: %s", places.problem.c_str());
  if (!places.addressError.empty()) {
    dialogs.ShowMessage(QStringLiteral("信息："), QString::fromStdString(places.addressError));
    return 2;
  }
  // The platform's times are read in its zone; a zone named wrongly is refused, not guessed.
  const platform::PlatformTimeZoneChoice zone = platform::ChoosePlatformTimeZone();
  if (!zone.zone) {
    dialogs.ShowMessage(QStringLiteral("信息："), QString::fromStdString(zone.error));
    return 2;
  }
  // One owner per run directory: a headless runner on the same files would rewrite the
  // day's history from its own copy.
  settings::RunDirectoryLock runDirectoryLock(places.runDirectory);
  if (const settings::RunDirectoryLockAttempt owner = runDirectoryLock.TryAcquire(); !owner.acquired) {
    dialogs.ShowMessage(QStringLiteral("警告"),
                        QString::fromStdString(settings::RunDirectoryBusyMessage(places.runDirectory, owner)),
                        app::Dialogs::Icon::Stop);
    return 0;
  }
  settings::SecretServicePasswordStore passwords;
  engine::LiveSettings live;
  app::MainWindow window({places.SettingsFile(), QString::fromStdString(places.platformBaseUrl),
                          app::AboutLinks::FromBuild()},
                         live, dialogs, passwords);
  window.setWindowIcon(tray::NormalIcon());

  tray::TrayIcon trayIcon;
  app::TrayIconPort trayPort(trayIcon);
  app::PluginSoundPlayer sound;
  app::QtEngineEvents events(window.form(), dialogs, trayPort, sound, places.runDirectory);
  // The events also go out through the channels of the settings' section 通知, which the
  // menu command 通知设置... edits; the channels' secrets are kept apart from the account's.
  engine::NotifyingEvents notifying(events);
  // The proxy of 网络设置... (else the environment's) for the platform and the channels alike.
  const std::unique_ptr<settings::PasswordStore> proxySecrets = settings::MakeProxySecretStore();
  const auto proxy = std::make_shared<engine::LiveProxy>(
      settings::LoadProxySetting(places.SettingsFile(), proxySecrets.get()));
  app::NetworkSettings networkSettings(window, *proxy, places.SettingsFile(), *proxySecrets, places.platformBaseUrl);
  notify::ChannelOptions channelOptions;
  channelOptions.proxyFor = engine::ChannelProxy(proxy);
  const std::unique_ptr<settings::PasswordStore> notifySecrets = notify::MakeNotifySecretStore();
  app::WindowNotifications notifications(window, notifying, places.SettingsFile(), *notifySecrets, channelOptions);

  platform::SystemClockSetter clock;
  engine::EngineConfig config;
  config.baseUrl = places.platformBaseUrl;
  config.runDirectory = places.runDirectory;
  config.platformZone = zone.zone;
  config.request.proxyFor = engine::RequestProxy(proxy);
  engine::Engine engine(notifying, live, config, clock);
  engine::StartStop& work = engine.work();
  app::ExitSequence exitSequence(window, trayPort, work);
  app::StatisticsWindowOpener statisticsWindow(window, [&engine] { return engine.StatisticsSnapshot(); });

  trayIcon.SetTrayIcon(window.windowIcon(), tray::TrayIcon::ProgramTip());
  app::ReportTrayAvailability(trayIcon, window);
  engine.LoadPublisherHistory();

  QObject::connect(&window, &app::MainWindow::startClicked, &window, [&work] { work.OnStartClicked(); });
  QObject::connect(&window, &app::MainWindow::grabbedCountEdited, &window,
                   [&engine](const QString& text) { engine.SetGrabbedCountText(app::ToGbk(text)); });
  QObject::connect(&window, &app::MainWindow::exitRequested, &exitSequence, &app::ExitSequence::Begin);
  QObject::connect(&trayIcon, &tray::TrayIcon::quitRequested, &exitSequence, &app::ExitSequence::Begin);
  QObject::connect(&trayIcon, &tray::TrayIcon::restoreRequested, &window, &app::MainWindow::RestoreFromTray);
  QObject::connect(&trayIcon, &tray::TrayIcon::minimiseRequested, &window, &app::MainWindow::MinimiseFromTray);
  QObject::connect(&exitSequence, &app::ExitSequence::finished, &application, [] { QCoreApplication::exit(0); });
  // A logout, Ctrl-C or a closed terminal ends the program as closing the window does.
  QObject::connect(&stopSignals, &app::StopSignals::stopRequested, &exitSequence, &app::ExitSequence::Begin);

  window.show();
  return QApplication::exec();
}
