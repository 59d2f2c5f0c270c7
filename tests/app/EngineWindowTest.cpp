// SPDX-License-Identifier: MIT
// The window with the real engine against the fake platform on 127.0.0.1: the Start
// button's states, the login's message box, a won task in both logs, the tray and the
// speaker, Stop, closing the window while the work thread scans, and the live statistics
// window of the menu command "运行统计".
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <csignal>

#include "AppTestSuites.h"
#include "EngineAtHand.h"
#include "RecordingSound.h"
#include "RecordingTray.h"
#include "TypeText.h"
#include "WindowFixture.h"
#include "app/ExitSequence.h"
#include "app/GbkConversion.h"
#include "app/LogView.h"
#include "app/QtEngineEvents.h"
#include "app/StatisticsWindowOpener.h"
#include "app/StopSignals.h"
#include "engine/Engine.h"
#include "support/RecordingClockSetter.h"
#include "tools/fake-platform/FakePlatform.h"

namespace velkor::app::testing {

namespace {

using namespace std::chrono_literals;

// The program's pieces around the real engine, with short waits and a recorded clock.
struct EngineProgram {
  EngineProgram() {
    engine = std::make_unique<engine::Engine>(events, fixture.live(),
                                              ShortWaitsConfig(platform.baseUrl(), fixture.runDirectory()), clock);
    engine->LoadPublisherHistory();
    exit = std::make_unique<ExitSequence>(fixture.window(), tray, work(), 1ms);
    statistics =
        std::make_unique<StatisticsWindowOpener>(fixture.window(), [this] { return engine->StatisticsSnapshot(); });
    statistics->SetPluginPath(QStringLiteral(VELKOR_STATISTICS_WINDOW_PLUGIN));
    QObject::connect(&fixture.window(), &MainWindow::startClicked, [this] { work().OnStartClicked(); });
    QObject::connect(&fixture.window(), &MainWindow::grabbedCountEdited,
                     [this](const QString& text) { engine->SetGrabbedCountText(ToGbk(text)); });
  }

  ~EngineProgram() {
    work().RequestStop();
    // The work thread's last events need the main thread's events.
    static_cast<void>(QTest::qWaitFor([this] { return !work().IsWorkRunning(); }, 10000));
    work().JoinWork();
  }

  [[nodiscard]] engine::StartStop& work() { return engine->work(); }

  // The working account, with the alert sound on.
  void FillWorkingSettings(const QString& target) {
    const auto& form = fixture.window().form();
    testing::FillWorkingSettings(form, target);
    form.soundAlert->setChecked(true);
  }

  void ClickStart() { QTest::mouseClick(fixture.window().form().startButton, Qt::LeftButton); }

  [[nodiscard]] QPushButton* startButton() { return fixture.window().form().startButton; }

  WindowFixture fixture;
  RecordingTray tray;
  RecordingSound sound;
  QtEngineEvents events{fixture.window().form(), fixture.dialogs, tray, sound, fixture.runDirectory()};
  fake::FakePlatform platform;
  velkor::testing::RecordingClockSetter clock;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<ExitSequence> exit;
  std::unique_ptr<StatisticsWindowOpener> statistics;
};

// A figure of the statistics window (its value label, by object name) as a number; -1 when it shows none.
long long FigureValue(const QWidget& window, const char* name) {
  const auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
  bool ok = false;
  const long long value = label == nullptr ? -1 : label->text().toLongLong(&ok);
  return ok ? value : -1;
}

fake::TaskSpec Task(const char* publisher) {
  fake::TaskSpec listing;
  listing.area = 1;
  listing.publisher = publisher;
  listing.deposit = "50.00";
  return listing;
}

QColor FirstColour(const QTextEdit& log) {
  const QTextBlock first = log.document()->begin();
  return first.begin().atEnd() ? QColor() : first.begin().fragment().charFormat().foreground().color();
}

}  // namespace

class EngineWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void wonTaskShowsInBothLogsTrayAndSpeaker() {
    EngineProgram program;
    QVERIFY(program.platform.listening());
    program.FillWorkingSettings(QStringLiteral("1"));
    program.platform.AddTask(Task("seller_a"));
    const auto& form = program.fixture.window().form();

    program.ClickStart();
    QCOMPARE(program.startButton()->text(), QStringLiteral("停止工作(&W)"));
    // The target of one task ends the work by itself.
    QTRY_COMPARE_WITH_TIMEOUT(form.grabbedCount->text(), QStringLiteral("1"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!program.work().IsWorkRunning(), 10000);
    QCOMPARE(program.startButton()->text(), QStringLiteral("开始工作(&W)"));
    QVERIFY(program.startButton()->isEnabled());

    const QString log = form.activityLog->toPlainText();
    QVERIFY2(log.startsWith(QStringLiteral("准备就绪，开始扫描。。。。\n")), qPrintable(log));
    QCOMPARE(FirstColour(*form.activityLog), QColor(255, 0, 0));
    QVERIFY(log.contains(QStringLiteral("此任务乎合条件已经接手\n继续扫描......\n")));
    QVERIFY(log.endsWith(QStringLiteral("您已经达到您规定的任务数了!!\n")));
    QVERIFY2(form.acceptedList->toPlainText().startsWith(QStringLiteral("姓名：seller_a 订单号：")),
             qPrintable(form.acceptedList->toPlainText()));
    QCOMPARE(FirstColour(*form.acceptedList), QColor(255, 0, 0));

    QCOMPARE(program.tray.calls, QStringList({QStringLiteral("flash 20"),
                                              QStringLiteral("balloon 任务提示|您接到一个任了，赶快去看看吧|1|6000|1")}));
    QVERIFY(program.tray.allOnMainThread);
    QCOMPARE(program.sound.played.size(), 1);
    QVERIFY(program.sound.played[0].endsWith(QStringLiteral("WAV/ring.wav")));
    QVERIFY(program.sound.allOnMainThread);
    QVERIFY(program.fixture.dialogs.boxes.empty());
  }

  void wrongUserNameShowsItsBoxAndTheButtonIsIdle() {
    EngineProgram program;
    program.FillWorkingSettings(QStringLiteral("1"));
    program.fixture.window().form().userName->setText(QStringLiteral("nobody"));
    program.ClickStart();
    QTRY_COMPARE_WITH_TIMEOUT(program.fixture.dialogs.boxes.size(), std::size_t{1}, 10000);
    const auto& box = program.fixture.dialogs.boxes[0];
    QCOMPARE(box.title, QStringLiteral("信息："));
    QCOMPARE(box.text, QStringLiteral("你的用户名错误！"));
    QCOMPARE(box.icon, Dialogs::Icon::None);
    QVERIFY(box.onMainThread);
    QTRY_VERIFY_WITH_TIMEOUT(!program.work().IsWorkRunning(), 10000);
    QCOMPARE(program.startButton()->text(), QStringLiteral("开始工作(&W)"));
    QVERIFY(program.startButton()->isEnabled());
    QCOMPARE(program.fixture.window().form().activityLog->toPlainText(), QString());
  }

  void stopClickStopsTheScan() {
    EngineProgram program;
    program.FillWorkingSettings(QStringLiteral("5"));
    program.ClickStart();
    QTRY_VERIFY_WITH_TIMEOUT(!program.platform.RequestsTo("/platform/taobaoList.asp").empty(), 10000);  // scanning
    QCOMPARE(program.startButton()->text(), QStringLiteral("停止工作(&W)"));
    QVERIFY(program.startButton()->isEnabled());
    program.ClickStart();
    QCOMPARE(program.startButton()->text(), QStringLiteral("正在停止..."));
    QVERIFY(!program.startButton()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(program.startButton()->text(), QStringLiteral("开始工作(&W)"), 10000);
    QVERIFY(program.startButton()->isEnabled());
  }

  // A login the platform never accepts (its answer a page nobody knows) is stopped by the
  // same button: only closing the window could end it before.
  void stopClickEndsALoginThatCannotSucceed() {
    EngineProgram program;
    program.FillWorkingSettings(QStringLiteral("5"));
    for (int i = 0; i < 50; ++i) {
      program.platform.Script(std::string(fake::FakePlatform::kLoginTarget),
                              fake::Answer::Html("<html>Not Found</html>", 404));
    }
    program.ClickStart();
    QVERIFY(program.platform.WaitForRequests(1, 5s));
    QCOMPARE(program.startButton()->text(), QStringLiteral("停止工作(&W)"));
    QVERIFY(program.startButton()->isEnabled());
    program.ClickStart();
    QTRY_COMPARE_WITH_TIMEOUT(program.startButton()->text(), QStringLiteral("开始工作(&W)"), 2000);
    QVERIFY(program.platform.RequestsTo("/platform/taobaoshua.asp").empty());
  }

  // A logout's SIGTERM while the work runs: the window goes, the work stops, the exit
  // sequence ends as the close button's does (the program then exits 0).
  void aStopSignalEndsTheProgramAsItsCloseDoes() {
    EngineProgram program;
    StopSignals stopSignals;
    QVERIFY(stopSignals.installed());
    QObject::connect(&stopSignals, &StopSignals::stopRequested, program.exit.get(), &ExitSequence::Begin);
    QSignalSpy finished(program.exit.get(), &ExitSequence::finished);
    program.fixture.window().show();
    program.FillWorkingSettings(QStringLiteral("5"));
    program.ClickStart();
    QTRY_VERIFY_WITH_TIMEOUT(!program.platform.RequestsTo("/platform/taobaoList.asp").empty(), 10000);
    QVERIFY(::raise(SIGTERM) == 0);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    QVERIFY(!program.work().IsWorkRunning());
    QVERIFY(!program.fixture.window().isVisible());
  }

  void aGrabbedCountTypedEqualToTheTargetEndsTheNextScanAtOnce() {
    EngineProgram program;
    program.FillWorkingSettings(QStringLiteral("3"));
    TypeText(program.fixture.window().form().grabbedCount, QStringLiteral("3"));
    program.ClickStart();
    QTRY_VERIFY_WITH_TIMEOUT(program.platform.RequestsTo("/platform/taobaoshua.asp").size() == 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!program.work().IsWorkRunning(), 10000);
    QVERIFY(program.platform.RequestsTo("/platform/taobaoList.asp").empty());
    QCOMPARE(program.engine->lastWorkEnd(), engine::WorkEnd::TargetReached);
  }

  void closingWhileScanningEndsAfterTheWorkThread() {
    EngineProgram program;
    program.FillWorkingSettings(QStringLiteral("5"));
    program.fixture.window().show();
    program.ClickStart();
    QTRY_VERIFY_WITH_TIMEOUT(program.platform.RequestsTo("/platform/").size() > 5, 10000);
    QVERIFY(program.work().IsWorkRunning());

    QSignalSpy finished(program.exit.get(), &ExitSequence::finished);
    QObject::connect(&program.fixture.window(), &MainWindow::exitRequested, program.exit.get(), &ExitSequence::Begin);
    program.fixture.window().close();
    QCOMPARE(program.tray.calls, QStringList{QStringLiteral("remove")});
    QVERIFY(!program.fixture.window().isVisible());
    QVERIFY(finished.wait(10000));
    QVERIFY(!program.work().IsWorkRunning());
    QCOMPARE(program.startButton()->text(), QStringLiteral("开始工作(&W)"));
  }

  void statisticsMenuOpensOneWindowWithTheRunsLiveFigures() {
    EngineProgram program;
    program.FillWorkingSettings(QStringLiteral("1"));
    program.fixture.window().show();
    program.ClickStart();
    QTRY_VERIFY_WITH_TIMEOUT(program.platform.RequestsTo("/platform/taobaoList.asp").size() > 3, 10000);
    QVERIFY(program.statistics->window() == nullptr);

    program.fixture.window().form().statisticsAction->trigger();
    QWidget* window = program.statistics->window();
    QVERIFY(window != nullptr);
    QVERIFY(window->isVisible());
    QVERIFY(window->isWindow());
    QCOMPARE(window->windowTitle(), QStringLiteral("运行统计"));
    // Live: the polls of the scan under way, counted up again at the next refresh.
    const long long polls = FigureValue(*window, "polls");
    QVERIFY2(polls > 0, qPrintable(window->findChild<QLabel*>(QStringLiteral("polls"))->text()));
    QTRY_VERIFY_WITH_TIMEOUT(FigureValue(*window, "polls") > polls, 5000);

    // A won task ends the run at its target; the window keeps the run's figures, and its
    // polls are the list requests the platform saw.
    program.platform.AddTask(Task("seller_a"));
    QTRY_VERIFY_WITH_TIMEOUT(!program.work().IsWorkRunning(), 10000);
    const auto listRequests = static_cast<long long>(program.platform.RequestsTo("/platform/taobaoList.asp").size());
    QTRY_COMPARE_WITH_TIMEOUT(FigureValue(*window, "won"), 1LL, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(FigureValue(*window, "polls"), listRequests, 5000);
    QCOMPARE(FigureValue(*window, "acceptRequests"), 1LL);

    // Closed and asked for again: the same window comes back, never a second one.
    window->close();
    QVERIFY(!window->isVisible());
    program.fixture.window().form().statisticsAction->trigger();
    QCOMPARE(program.statistics->window(), window);
    QVERIFY(window->isVisible());
    QCOMPARE(program.fixture.window().findChildren<QWidget*>(QStringLiteral("statisticsWindow")).size(), 1);
  }
};

std::unique_ptr<QObject> MakeEngineWindowTest() { return std::make_unique<EngineWindowTest>(); }

}  // namespace velkor::app::testing

#include "EngineWindowTest.moc"
