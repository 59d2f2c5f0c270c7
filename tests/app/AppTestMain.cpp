// SPDX-License-Identifier: MIT
// Runs the window's QTest classes: "app_tests <Class> [QTest options]" runs one,
// "app_tests [QTest options]" all of them.
#include <QApplication>
#include <QTest>
#include <vector>

#include "AppTestSuites.h"
#include "support/TempDir.h"

using namespace velkor::app::testing;

int main(int argc, char* argv[]) {
  // No display, no audio, and nothing of the user's own configuration: every desktop
  // directory points into a temporary directory of this run.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const velkor::testing::TempDir desktop;
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
    qputenv(variable, QByteArray::fromStdString((desktop.path() / variable).string()));
  }
  const std::filesystem::path runtime = desktop.path() / "runtime";
  std::filesystem::create_directory(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.string()));
  // The alert sound's audio server is one where nothing listens.
  qputenv("PULSE_SERVER", QByteArray::fromStdString("unix:" + (runtime / "no-audio-server").string()));

  // The web view's browser process refuses to run as root inside its sandbox; tests run
  // it without, on pages of 127.0.0.1 only.
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QApplication application(argc, argv);

  const char* only = nullptr;
  std::vector<char*> arguments(argv, argv + argc);
  if (argc > 1 && argv[1][0] != '-') {
    only = argv[1];
    arguments.erase(arguments.begin() + 1);
  }

  const std::vector<std::unique_ptr<QObject>> suites = [] {
    std::vector<std::unique_ptr<QObject>> all;
    all.push_back(MakeMainWindowFormTest());
    all.push_back(MakeMainWindowLayoutTest());
    all.push_back(MakeSettingsWindowTest());
    all.push_back(MakeLogViewTest());
    all.push_back(MakeQtEngineEventsTest());
    all.push_back(MakeWindowEventQueueTest());
    all.push_back(MakeExitSequenceTest());
    all.push_back(MakeUserCommandsTest());
    all.push_back(MakeSingleInstanceTest());
    all.push_back(MakeFatalErrorHandlerTest());
    all.push_back(MakeEngineWindowTest());
    all.push_back(MakeStatisticsWindowTest());
    all.push_back(MakeDesktopFitTest());
    all.push_back(MakeNotificationsWindowTest());
    all.push_back(MakePluginLoadingTest());
    all.push_back(MakeCaptionFitTest());
    all.push_back(MakeFrameLinesTest());
    all.push_back(MakeNetworkSettingsWindowTest());
    return all;
  }();

  int failed = 0;
  bool ran = false;
  for (const auto& suite : suites) {
    const QByteArray className(suite->metaObject()->className());
    const QByteArray shortName = className.mid(className.lastIndexOf(':') + 1);
    if (only != nullptr && shortName != only) continue;
    ran = true;
    failed += QTest::qExec(suite.get(), static_cast<int>(arguments.size()), arguments.data());
  }
  if (!ran) return 2;
  return failed == 0 ? 0 : 1;
}
