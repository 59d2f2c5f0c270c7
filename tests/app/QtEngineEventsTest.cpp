// SPDX-License-Identifier: MIT
// The engine on the Qt window: the controls push every edit into the live settings,
// which the work thread reads without the main thread; the engine's events from the
// work thread are shown on the main thread, in order, finished when the call returns.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "AppTestSuites.h"
#include "RecordingSound.h"
#include "RecordingTray.h"
#include "TypeText.h"
#include "WindowFixture.h"
#include "app/QtEngineEvents.h"
#include "engine/LiveSettings.h"
#include "text/Encoding.h"

namespace velkor::app::testing {

namespace {

using engine::Colour;
using engine::WorkState;
using settings::Settings;

struct EngineSide {
  WindowFixture fixture;
  RecordingTray tray;
  RecordingSound sound;
  QtEngineEvents events{fixture.window().form(), fixture.dialogs, tray, sound, fixture.runDirectory()};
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

  void workerEventsArriveInOrderAndAreDoneOnReturn() {
    EngineSide side;
    const auto& form = side.fixture.window().form();
    bool buttonDisabledOnReturn = false;
    QString countOnReturn;
    QVERIFY(RunOnWorker([&] {
      engine::EngineEvents& events = side.events;
      events.WorkStateChanged(WorkState::Stopping);
      buttonDisabledOnReturn = !form.startButton->isEnabled();
      for (int i = 0; i < 50; ++i) {
        events.AppendLog(Gbk("第") + std::to_string(i) + Gbk("行\r\n"), i % 2 ? Colour::Red : Colour::Violet);
      }
      events.AppendLog(Gbk("任务\r\n"), Colour::Red);
      events.AppendAccepted(Gbk("姓名：张三\r\n"), Colour::Red);
      events.GrabbedCountChanged(1);
      countOnReturn = form.grabbedCount->text();
      events.WorkStateChanged(WorkState::Idle);
    }));
    QVERIFY(buttonDisabledOnReturn);
    QCOMPARE(countOnReturn, QStringLiteral("1"));
    QCOMPARE(form.startButton->text(), QStringLiteral("开始工作(&W)"));
    QVERIFY(form.startButton->isEnabled());
    QString expected;
    for (int i = 0; i < 50; ++i) expected += QStringLiteral("第%1行\n").arg(i);
    expected += QStringLiteral("任务\n");
    QCOMPARE(form.activityLog->toPlainText(), expected);
    QCOMPARE(form.acceptedList->toPlainText(), QStringLiteral("姓名：张三\n"));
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

  void aWonTaskFlashesShowsTheBalloonAndPlaysTheDefaultSound() {
    EngineSide side;
    side.fixture.Find<QCheckBox>(QStringLiteral("选择框_任务提示"))->setChecked(true);
    QVERIFY(RunOnWorker([&] { side.events.TaskWon(grabbing::TaskRecord{}, std::chrono::milliseconds(40)); }));
    QCOMPARE(side.tray.calls, QStringList({QStringLiteral("flash 20"),
                                           QStringLiteral("balloon 任务提示|您接到一个任了，赶快去看看吧|1|6000|1")}));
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
