// SPDX-License-Identifier: MIT
// 工具 → 网络设置... with the real engine against the fake platform on 127.0.0.1: the menu
// item opens the dialog, a saved proxy counts from the next request (a proxy nobody listens
// on is named in the activity log), a refused value writes nothing, and clearing it lets the
// work reach the platform again.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "AppTestSuites.h"
#include "EngineAtHand.h"
#include "RecordingSound.h"
#include "RecordingTray.h"
#include "TypeText.h"
#include "WindowFixture.h"
#include "app/NetworkSettings.h"
#include "app/QtEngineEvents.h"
#include "engine/Engine.h"
#include "engine/LiveProxy.h"
#include "settings/IniFile.h"
#include "settings/ProxySettings.h"
#include "support/RecordingClockSetter.h"
#include "text/Encoding.h"
#include "tools/fake-platform/FakePlatform.h"

namespace velkor::app::testing {

namespace {

// Puts the program together around a LiveProxy shared by the engine's requests and the network
// settings, so a proxy saved in the dialog changes where later requests go. The engine is made in
// the constructor body once every member it uses exists, and Start is wired to its work. The
// destructor asks the work to stop, waits up to ten seconds, joins it and then drops the engine.
// Open triggers the 网络设置 menu item and returns whatever dialog NetworkSettings holds, Save retypes
// the proxy and presses save, and SavedProxy reads 高级/代理 back from the settings file.
struct ProxiedProgram {
  ProxiedProgram() {
    engine::EngineConfig config = ShortWaitsConfig(platform.baseUrl(), fixture.runDirectory());
    // The engine routes every request through the same LiveProxy object that NetworkSettings
    // changes, so no restart is needed for a new value to apply.
    config.request.proxyFor = engine::RequestProxy(proxy);
    engine = std::make_unique<engine::Engine>(events, fixture.live(), config, clock);
    QObject::connect(&fixture.window(), &MainWindow::startClicked, [this] { engine->work().OnStartClicked(); });
  }
  ~ProxiedProgram() {
    engine->work().RequestStop();
    // The wait's result is dropped; JoinWork runs either way.
    static_cast<void>(QTest::qWaitFor([this] { return !engine->work().IsWorkRunning(); }, 10000));
    engine->work().JoinWork();
    // The engine goes before the members it was given, the events, the clock and the fixture's
    // window.
    engine.reset();
  }

  QAction* MenuItem() {
    // Found by object name; null if the window has no such item.
    return fixture.window().findChild<QAction*>(QStringLiteral("菜单_网络设置"));
  }
  NetworkSettingsDialog* Open() {
    MenuItem()->trigger();
    // Null if triggering the item opened no dialog.
    return network.dialog();
  }
  // Types the proxy into an open dialog and presses 保存.
  void Save(NetworkSettingsDialog& dialog, const QString& url) {
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("编辑框_代理"));
    // Cleared first, so the typed text replaces any earlier value; an empty url leaves the field
    // empty.
    edit->clear();
    TypeText(edit, url);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("按钮_保存网络设置")), Qt::LeftButton);
  }
  std::string SavedProxy() const {
    // The INI file holds GBK text, so the section and key are converted to GBK and the value read
    // back to UTF-8.
    return text::GbkToUtf8(
        settings::IniFile::Load(fixture.settingsFile()).Read(text::Utf8ToGbk("高级"), text::Utf8ToGbk("代理")));
  }

  WindowFixture fixture;
  RecordingTray tray;
  RecordingSound sound;
  // Members are built in declaration order, so fixture comes before everything that uses its
  // window, form, dialogs, settings file or run directory.
  QtEngineEvents events{fixture.window().form(), fixture.dialogs, tray, sound, fixture.runDirectory()};
  fake::FakePlatform platform;
  velkor::testing::RecordingClockSetter clock;
  std::shared_ptr<engine::LiveProxy> proxy = std::make_shared<engine::LiveProxy>(
      settings::ProxySetting{}, [](const char*) { return std::optional<std::string>(); });
  settings::MemoryPasswordStore secrets{false};
  // Needs proxy, secrets and platform, all declared above it.
  NetworkSettings network{fixture.window(), *proxy, fixture.settingsFile(), secrets, platform.baseUrl()};
  std::unique_ptr<engine::Engine> engine;
};

}  // namespace

class NetworkSettingsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void theMenuItemFollowsTheNotificationsAndOpensOneDialog() {
    ProxiedProgram program;
    const QList<QAction*> items = program.fixture.window().form().toolsMenu->actions();
    const qsizetype at = items.indexOf(program.MenuItem());
    // at > 0 also guarantees that items[at - 1] exists.
    QVERIFY(at > 0);
    QCOMPARE(items[at]->text(), QStringLiteral("网络设置..."));
    QCOMPARE(items[at - 1], program.fixture.window().form().notifySettingsAction);
    NetworkSettingsDialog* dialog = program.Open();
    QVERIFY(dialog != nullptr && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("网络设置"));
    program.MenuItem()->trigger();
    // A second trigger while the dialog is open still leaves exactly one dialog.
    QCOMPARE(program.fixture.window().findChildren<NetworkSettingsDialog*>().size(), 1);
  }

  void aRefusedProxyIsSaidInTheDialogAndNothingIsWritten() {
    ProxiedProgram program;
    NetworkSettingsDialog* dialog = program.Open();
    QVERIFY(dialog != nullptr);
    // A URL with no port is refused: the dialog stays open and names the port in its status label.
    program.Save(*dialog, QStringLiteral("http://127.0.0.1"));
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("标签_网络设置状态"))->text().contains(QStringLiteral("端口")));
    // Nothing is written, so the settings file is never created and the live route still has no
    // proxy.
    QVERIFY(!std::filesystem::exists(program.fixture.settingsFile()));
    QCOMPARE(program.proxy->RouteFor(program.platform.baseUrl()).proxy, std::string());
  }

  void aSavedProxyCountsFromTheNextRequestAndAFailingOneIsNamed() {
    ProxiedProgram program;
    FillWorkingSettings(program.fixture.window().form(), QStringLiteral("1"));
    NetworkSettingsDialog* dialog = program.Open();
    QVERIFY(dialog != nullptr);
    program.Save(*dialog, QStringLiteral("http://127.0.0.1:1"));
    // Saving an accepted value closes the dialog, and NetworkSettings then reports no dialog.
    QTRY_VERIFY_WITH_TIMEOUT(program.network.dialog() == nullptr, 5000);
    QCOMPARE(program.SavedProxy(), std::string("http://127.0.0.1:1"));

    QTest::mouseClick(program.fixture.window().form().startButton, Qt::LeftButton);
    const QTextEdit* log = program.fixture.window().form().activityLog;
    // Nothing listens on port 1, so the login's connection fails and the log names the proxy.
    QTRY_VERIFY_WITH_TIMEOUT(log->toPlainText().contains(QStringLiteral("连接平台失败：代理服务器 127.0.0.1:1 拒绝连接，")),
                             10000);
    // Every request went to the proxy, so the platform itself has seen none.
    QVERIFY(program.platform.Requests().empty());

    // Cleared while the login goes on: the next attempt reaches the platform itself.
    dialog = program.Open();
    QVERIFY(dialog != nullptr);
    // An empty value clears the proxy; the retrying login then reaches the platform directly.
    program.Save(*dialog, QString());
    QTRY_VERIFY_WITH_TIMEOUT(!program.platform.Requests().empty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(log->toPlainText().contains(QStringLiteral("平台已恢复应答")), 10000);
  }
};

std::unique_ptr<QObject> MakeNetworkSettingsWindowTest() { return std::make_unique<NetworkSettingsWindowTest>(); }

}  // namespace velkor::app::testing

#include "NetworkSettingsWindowTest.moc"
