// SPDX-License-Identifier: MIT
// The engine on the Qt window: the controls push every edit into the live settings,
// which the work thread reads without the main thread; the engine's events from the
// work thread are shown on the main thread in order, without holding the work thread up
// except for a message box and the return to Idle.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "AppTestSuites.h"
#include "RecordingSound.h"
#include "RecordingTray.h"
#include "TypeText.h"
#include "WaitWithoutEvents.h"
#include "WindowFixture.h"
#include "app/LogView.h"
#include "app/QtEngineEvents.h"
#include "app/WindowEventQueue.h"
#include "engine/LiveSettings.h"
#include "text/Encoding.h"

namespace velkor::app::testing {

namespace {

using engine::Colour;
using engine::WorkState;
using settings::Settings;

struct EngineSide {
  explicit EngineSide(std::size_t queueCapacity = WindowEventQueue::kDefaultCapacity)
      : events{fixture.window().form(), fixture.dialogs, tray, sound, fixture.runDirectory(), queueCapacity} {}

  WindowFixture fixture;
  RecordingTray tray;
  RecordingSound sound;
  QtEngineEvents events;
};

std::string Gbk(const char* utf8) { return text::Utf8ToGbk(utf8); }

// Runs body on a thread of its own and waits for it without blocking the main thread's
// events, as the work thread's events need.
template <class Body>
bool RunOnWorker(Body body) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    body();
    done = true;
  });
  const bool finished = QTest::qWaitFor([&] { return done.load(); }, 5000);
  worker.join();
  return finished;
}

// A message box the user keeps open for a moment (a modal box runs the main thread's events
// meanwhile): notes what the log showed when it opened and whether the sender went on
// while it was open.
class HeldDialogs final : public Dialogs {
 public:
  void ShowMessage(const QString&, const QString& text, Icon) override {
    texts << text;
    logWhenOpened = log != nullptr ? log->toPlainText() : QString();
    QTest::qWait(100);
    returnedWhileOpen.push_back(whileOpen());
  }
  std::optional<QString> ChooseOpenFile(const QString&, const QString&) override { return std::nullopt; }

  const QTextEdit* log = nullptr;
  std::function<bool()> whileOpen;
  QStringList texts;
  QString logWhenOpened;
  std::vector<bool> returnedWhileOpen;
};

}  // namespace

class QtEngineEventsTest : public QObject {
  Q_OBJECT

 private slots:
  void workerReadsWhatTheControlsShowWithoutTheMainThread() {
    EngineSide side;
    auto& f = side.fixture;
    TypeText(f.Find<QLineEdit>(QStringLiteral("编辑框_过滤")), QStringLiteral("张三，李四"));
    TypeText(f.Find<QLineEdit>(QStringLiteral("编辑框_小号")), QStringLiteral("a😀b"));
    f.Find<QCheckBox>(QStringLiteral("选择框_确认支付"))->setChecked(true);
    f.Find<QComboBox>(QStringLiteral("组合框_店铺"))->setCurrentIndex(3);
    f.Find<QListWidget>(QStringLiteral("选择列表框_收货区"))->item(1)->setCheckState(Qt::Checked);

    // The main thread blocks here: a read that needed it could not finish.
    auto reads = std::async(std::launch::async, [&] {
      const engine::LiveSettings& live = f.live();
      return std::make_tuple(live.Text(&Settings::publisherBlacklist), live.Text(&Settings::takerAccount),
                             live.Flag(&Settings::confirmPayment), live.Flag(&Settings::autoFilter), live.ShopArea(),
                             live.Zone(0), live.Zone(1), live.Zone(4));
    });
    QCOMPARE(reads.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const auto [blacklist, taker, pay, filter, shop, zone0, zone1, zone4] = reads.get();
    QCOMPARE(blacklist, Gbk("张三，李四"));
    QCOMPARE(taker, std::string("a?b"));  // GBK has no emoji
    QVERIFY(pay);
    QVERIFY(!filter);
    QCOMPARE(shop, 3);
    QVERIFY(!zone0);
    QVERIFY(zone1);
    QVERIFY(!zone4);
  }

  void everyEditCountsFromTheNextRead() {
    EngineSide side;
    auto* blacklist = side.fixture.Find<QLineEdit>(QStringLiteral("编辑框_过滤"));
    std::string seen;
    for (const QString& text : {QStringLiteral("王"), QStringLiteral("王五"), QString()}) {
      blacklist->setText(text);
      QVERIFY(RunOnWorker([&] { seen = side.fixture.live().Text(&Settings::publisherBlacklist); }));
      QCOMPARE(seen, text::Utf8ToGbk(text.toStdString()));
    }
    QTest::keyClick(side.fixture.Find<QLineEdit>(QStringLiteral("编辑框_用户名")), Qt::Key_A);
    QVERIFY(RunOnWorker([&] { seen = side.fixture.live().Text(&Settings::userName); }));
    QCOMPARE(seen, std::string("a"));
  }

  void onlyTheUsersEditOfTheGrabbedCountGoesToTheEngine() {
    EngineSide side;
    auto* count = side.fixture.Find<QLineEdit>(QStringLiteral("编辑框_已抢任务数"));
    QSignalSpy edited(&side.fixture.window(), &MainWindow::grabbedCountEdited);
    side.events.GrabbedCountChanged(4);
    QCOMPARE(count->text(), QStringLiteral("4"));
    QCOMPARE(edited.count(), 0);
    TypeText(count, QStringLiteral("7"));
    QVERIFY(edited.count() > 0);
    QCOMPARE(edited.last().at(0).toString(), count->text());
  }

  void workerEventsGoOnWithoutTheMainThreadAndTheReturnToIdleWaitsForThem() {
    EngineSide side;
    const auto& form = side.fixture.window().form();
    std::atomic<bool> sendingIdle{false};
    std::atomic<bool> idleReturned{false};
    std::thread worker([&] {
      engine::EngineEvents& events = side.events;
      events.WorkStateChanged(WorkState::Stopping);
      for (int i = 0; i < 50; ++i) {
        events.AppendLog(Gbk("第") + std::to_string(i) + Gbk("行\r\n"), i % 2 ? Colour::Red : Colour::Violet);
      }
      events.AppendLog(Gbk("任务\r\n"), Colour::Red);
      events.AppendAccepted(Gbk("姓名：张三\r\n"), Colour::Red);
      events.GrabbedCountChanged(1);
      sendingIdle = true;
      events.WorkStateChanged(WorkState::Idle);
      idleReturned = true;
    });
    // The main thread runs no events: the lines do not hold the work thread up, Idle does.
    const bool reachedIdle = TrueWithoutEvents([&] { return sendingIdle.load(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool returnedWithoutTheWindow = idleReturned.load();
    const bool finished = QTest::qWaitFor([&] { return idleReturned.load(); }, 5000);
    worker.join();
    QVERIFY(reachedIdle);
    QVERIFY(!returnedWithoutTheWindow);
    QVERIFY(finished);

    QCOMPARE(form.grabbedCount->text(), QStringLiteral("1"));
    QCOMPARE(form.startButton->text(), QStringLiteral("开始工作(&W)"));
    QVERIFY(form.startButton->isEnabled());
    QString expected;
    for (int i = 0; i < 50; ++i) expected += QStringLiteral("第%1行\n").arg(i);
    expected += QStringLiteral("任务\n");
    QCOMPARE(form.activityLog->toPlainText(), expected);
    QCOMPARE(form.acceptedList->toPlainText(), QStringLiteral("姓名：张三\n"));
  }

  void aFloodKeepsItsOrderLosesNothingAndTheLogKeepsItsCap() {
    // A small queue, so that the work thread finds it full again and again.
    constexpr std::size_t kQueue = 512;
    constexpr int kLines = kLogMaxLines + 3000;
    EngineSide side(kQueue);
    QtEngineEvents& events = side.events;
    const auto& form = side.fixture.window().form();
    std::atomic<bool> done{false};
    std::thread worker([&] {
      for (int i = 0; i < kLines; ++i) {
        events.AppendLog(Gbk("第") + std::to_string(i) + Gbk("行\r\n"), i % 2 ? Colour::Black : Colour::Violet);
        if (i % 100 == 99) {
          events.AppendAccepted(Gbk("接手") + std::to_string(i / 100) + "\r\n", Colour::Red);
          events.GrabbedCountChanged(i / 100 + 1);
        }
      }
      events.WorkStateChanged(WorkState::Idle);
      done = true;
    });
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 60000);
    worker.join();
    QVERIFY(finished);

    // The newest 20,000 lines, each once, in the order sent.
    const QTextDocument& log = *form.activityLog->document();
    QCOMPARE(log.blockCount(), kLogMaxLines + 1);
    int expected = kLines - kLogMaxLines;
    for (QTextBlock block = log.begin(); block != log.lastBlock(); block = block.next(), ++expected) {
      QCOMPARE(block.text(), QStringLiteral("第%1行").arg(expected));
    }
    QCOMPARE(log.lastBlock().text(), QString());
    QString accepted;
    for (int i = 0; i < kLines / 100; ++i) accepted += QStringLiteral("接手%1\n").arg(i);
    QCOMPARE(form.acceptedList->toPlainText(), accepted);
    QCOMPARE(form.grabbedCount->text(), QString::number(kLines / 100));
  }

  void aStateFromTheMainThreadComesAfterTheWorkersQueuedEvents() {
    EngineSide side;
    const auto& form = side.fixture.window().form();
    std::thread worker([&] {
      side.events.WorkStateChanged(WorkState::Working);
      side.events.AppendLog(Gbk("准备就绪，开始扫描。。。。\r\n"), Colour::Red);
    });
    worker.join();
    // The Stop click on the main thread: its state is the last word, after the work's own.
    side.events.WorkStateChanged(WorkState::Stopping);
    QCOMPARE(form.startButton->text(), QStringLiteral("正在停止..."));
    QVERIFY(!form.startButton->isEnabled());
    QCOMPARE(form.activityLog->toPlainText(), QStringLiteral("准备就绪，开始扫描。。。。\n"));
    QTest::qWait(20);
    QCOMPARE(form.startButton->text(), QStringLiteral("正在停止..."));
  }

  void aStopClickWhileTheQueueIsFullIsShownAtOnceAndTheWorkEnds() {
    constexpr std::size_t kQueue = 64;
    EngineSide side(kQueue);
    QtEngineEvents& events = side.events;
    const auto& form = side.fixture.window().form();
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
      while (!stop) {
        events.AppendLog(Gbk("第") + std::to_string(sent.load()) + Gbk("行\r\n"), Colour::Violet);
        ++sent;
      }
      events.AppendLog(Gbk("已停止\r\n"), Colour::Red);
      events.WorkStateChanged(WorkState::Idle);
      done = true;
    });
    // The main thread runs no events: the work thread fills the queue, then waits for room.
    const bool filled = TrueWithoutEvents([&] { return sent.load() >= static_cast<int>(kQueue); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int heldAt = sent.load();
    // The Stop click, on the main thread: shown when the call returns, after the lines before it.
    events.WorkStateChanged(WorkState::Stopping);
    const QString captionOnReturn = form.startButton->text();
    stop = true;
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 10000);
    worker.join();
    QVERIFY(filled);
    QCOMPARE(heldAt, static_cast<int>(kQueue));
    QCOMPARE(captionOnReturn, QStringLiteral("正在停止..."));
    QVERIFY(finished);

    QString expected;
    for (int i = 0; i < sent.load(); ++i) expected += QStringLiteral("第%1行\n").arg(i);
    expected += QStringLiteral("已停止\n");
    QCOMPARE(form.activityLog->toPlainText(), expected);
    QCOMPARE(form.startButton->text(), QStringLiteral("开始工作(&W)"));
  }

  void eventsFromTheMainThreadRunAtOnce() {
    EngineSide side;
    side.events.WorkStateChanged(WorkState::Stopping);
    side.events.AppendLog(Gbk("准备就绪，开始扫描。。。。\r\n"), Colour::Red);
    const auto& form = side.fixture.window().form();
    QCOMPARE(form.startButton->text(), QStringLiteral("正在停止..."));
    QVERIFY(!form.startButton->isEnabled());
    QCOMPARE(form.activityLog->toPlainText(), QStringLiteral("准备就绪，开始扫描。。。。\n"));
  }

  void messageBoxFromTheWorkerShowsOnTheMainThread() {
    EngineSide side;
    QVERIFY(RunOnWorker([&] { side.events.ShowMessage(Gbk("信息："), Gbk("你的用户名错误！")); }));
    QCOMPARE(side.fixture.dialogs.boxes.size(), std::size_t{1});
    const auto& box = side.fixture.dialogs.boxes[0];
    QCOMPARE(box.title, QStringLiteral("信息："));
    QCOMPARE(box.text, QStringLiteral("你的用户名错误！"));
    QCOMPARE(box.icon, Dialogs::Icon::None);
    QVERIFY(box.onMainThread);
  }

  void aMessageBoxHoldsTheWorkThreadUntilItIsClosed() {
    HeldDialogs dialogs;
    WindowFixture fixture;
    RecordingTray tray;
    RecordingSound sound;
    QtEngineEvents events{fixture.window().form(), dialogs, tray, sound, fixture.runDirectory()};
    std::atomic<bool> returned{false};
    dialogs.log = fixture.window().form().activityLog;
    dialogs.whileOpen = [&returned] { return returned.load(); };
    QVERIFY(RunOnWorker([&] {
      events.AppendLog(Gbk("登录\r\n"), Colour::Red);
      events.ShowMessage(Gbk("信息："), Gbk("您的密码错误"));
      returned = true;
    }));
    QCOMPARE(dialogs.texts, QStringList{QStringLiteral("您的密码错误")});
    QCOMPARE(dialogs.returnedWhileOpen, std::vector<bool>{false});
    // The line sent before the box was drawn before it.
    QCOMPARE(dialogs.logWhenOpened, QStringLiteral("登录\n"));
  }

  void aWonTaskFlashesShowsTheBalloonAndPlaysTheDefaultSound() {
    EngineSide side;
    side.fixture.Find<QCheckBox>(QStringLiteral("选择框_任务提示"))->setChecked(true);
    QVERIFY(RunOnWorker([&] { side.events.TaskWon(grabbing::TaskRecord{}, std::chrono::milliseconds(40)); }));
    // The work thread does not wait for the announcement: the window makes it on its next turn.
    QTRY_COMPARE_WITH_TIMEOUT(side.tray.calls,
                              QStringList({QStringLiteral("flash 20"),
                                           QStringLiteral("balloon 任务提示|您接到一个任了，赶快去看看吧|1|6000|1")}),
                              5000);
    QVERIFY(side.tray.allOnMainThread);
    const QString ring = QString::fromStdString((side.fixture.runDirectory() / "WAV" / "ring.wav").string());
    QCOMPARE(side.sound.played, QStringList{ring});
    QVERIFY(side.sound.allOnMainThread);
  }

  void theChosenSoundFileIsPlayedAsTypedAndNoneWhenTheBoxIsOff() {
    EngineSide side;
    auto* alert = side.fixture.Find<QCheckBox>(QStringLiteral("选择框_任务提示"));
    // A name GBK cannot hold reaches the player unchanged.
    side.fixture.Find<QLineEdit>(QStringLiteral("编辑框_提示音路径"))->setText(QStringLiteral("/home/Jörg/声音.wav"));
    alert->setChecked(true);
    side.events.TaskWon(grabbing::TaskRecord{}, std::chrono::milliseconds(40));
    alert->setChecked(false);
    side.events.TaskWon(grabbing::TaskRecord{}, std::chrono::milliseconds(40));
    QCOMPARE(side.sound.played, QStringList{QStringLiteral("/home/Jörg/声音.wav")});
    QCOMPARE(side.tray.calls.count(QStringLiteral("flash 20")), 2);
  }
};

std::unique_ptr<QObject> MakeQtEngineEventsTest() { return std::make_unique<QtEngineEventsTest>(); }

}  // namespace velkor::app::testing

#include "QtEngineEventsTest.moc"
