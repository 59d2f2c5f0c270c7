// SPDX-License-Identifier: MIT
// The engine's window interface on the Qt window: live settings reads from another
// thread, and writes from the work thread carried out on the main thread, in order,
// finished when the call returns.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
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
#include "app/QtWindow.h"
#include "text/Encoding.h"

namespace velkor::app::testing {

namespace {

using settings::Settings;

// Members are built in declaration order, so the fixture, tray and sound exist before the QtWindow
// that refers to them is constructed. They are destroyed in reverse order, so the window goes
// first; window must therefore stay the last member.
struct EngineSide {
  WindowFixture fixture;
  RecordingTray tray;
  RecordingSound sound;
  QtWindow window{fixture.window().form(), fixture.live(), fixture.dialogs, tray, sound};
};

// Converts a UTF-8 literal to the GBK bytes that the Window interface takes and returns, so the
// expected values can be compared as byte strings.
std::string Gbk(const char* utf8) { return text::Utf8ToGbk(utf8); }

// Runs body on a thread of its own and waits for it without blocking the main thread's
// events, as the work thread's window calls need.
template <class Body>
bool RunOnWorker(Body body) {
  // The flag is atomic because the worker sets it while the main thread polls it. qWaitFor runs
  // the main thread's events between polls, so calls the worker hands to the main thread can
  // complete instead of deadlocking. It gives false after 5000 ms, and join runs in either case so
  // that locals captured by reference outlive the thread.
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

class QtWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void workerReadsWhatTheControlsShowWithoutTheMainThread() {
    EngineSide side;
    auto& f = side.fixture;
    TypeText(f.Find<QLineEdit>(QStringLiteral("编辑框_过滤")), QStringLiteral("张三，李四"));
    TypeText(f.Find<QLineEdit>(QStringLiteral("编辑框_小号")), QStringLiteral("a😀b"));
    f.Find<QCheckBox>(QStringLiteral("选择框_确认支付"))->setChecked(true);
    f.Find<QComboBox>(QStringLiteral("组合框_店铺"))->setCurrentIndex(3);
    // Only item 1 is checked, so ReadZone(1) is expected true and zones 0 and 4 false. Combo index
    // 3 is read back by ReadShopArea as 3.
    f.Find<QListWidget>(QStringLiteral("选择列表框_收货区"))->item(1)->setCheckState(Qt::Checked);
    f.Find<QLineEdit>(QStringLiteral("编辑框_已抢任务数"))->setText(QStringLiteral("7"));

    // The main thread blocks here: a read that needed it could not finish.
    auto reads = std::async(std::launch::async, [&] {
      Window& window = side.window;
      return std::make_tuple(window.ReadText(&Settings::publisherBlacklist), window.ReadText(&Settings::takerAccount),
                             window.ReadFlag(&Settings::confirmPayment), window.ReadFlag(&Settings::autoFilter),
                             window.ReadShopArea(), window.ReadZone(0), window.ReadZone(1), window.ReadZone(4),
                             window.GrabbedCountText());
    });
    // The main thread runs no events while it waits here. A ready result within five seconds shows
    // that every read was served without it.
    QCOMPARE(reads.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // The bound names follow the order of the make_tuple above, so the two lists must change
    // together.
    const auto [blacklist, taker, pay, filter, shop, zone0, zone1, zone4, grabbed] = reads.get();
    QCOMPARE(blacklist, Gbk("张三，李四"));
    QCOMPARE(taker, std::string("a?b"));  // GBK has no emoji
    QVERIFY(pay);
    QVERIFY(!filter);
    QCOMPARE(shop, 3);
    QVERIFY(!zone0);
    QVERIFY(zone1);
    QVERIFY(!zone4);
    QCOMPARE(grabbed, std::string("7"));
  }

  void everyEditCountsFromTheNextRead() {
    EngineSide side;
    auto* blacklist = side.fixture.Find<QLineEdit>(QStringLiteral("编辑框_过滤"));
    std::string seen;
    // The empty string comes last, so clearing the box must also reach the reader, as empty GBK.
    // The key click after the loop checks real typing rather than setText.
    for (const QString& text : {QStringLiteral("王"), QStringLiteral("王五"), QString()}) {
      blacklist->setText(text);
      QVERIFY(RunOnWorker([&] { seen = side.window.ReadText(&Settings::publisherBlacklist); }));
      QCOMPARE(seen, text::Utf8ToGbk(text.toStdString()));
    }
    QTest::keyClick(side.fixture.Find<QLineEdit>(QStringLiteral("编辑框_用户名")), Qt::Key_A);
    QVERIFY(RunOnWorker([&] { seen = side.window.ReadText(&Settings::userName); }));
    QCOMPARE(seen, std::string("a"));
  }

  void workerWritesArriveInOrderAndAreDoneOnReturn() {
    EngineSide side;
    const auto& form = side.fixture.window().form();
    std::string countAfterWrite;
    bool buttonDisabledOnReturn = false;
    QVERIFY(RunOnWorker([&] {
      Window& window = side.window;
      window.SetStartButton(Gbk("停止工作(&W)"), false);
      // This is read on the worker right after the call returns, so it is true only if the main
      // thread had already applied the write. countAfterWrite checks the same for the grabbed
      // count.
      buttonDisabledOnReturn = !form.startButton->isEnabled();
      for (int i = 0; i < 50; ++i) {
        window.AppendLog(Gbk("第") + std::to_string(i) + Gbk("行\r\n"), i % 2 ? Colour::Red : Colour::Violet);
      }
      window.AppendLog(Gbk("任务\r\n"), Colour::Red);
      window.AppendAccepted(Gbk("姓名：张三\r\n"), Colour::Red);
      window.SetGrabbedCountText("1");
      countAfterWrite = window.GrabbedCountText();
      window.SetStartButton(Gbk("开始工作(&W)"), true);
    }));
    QVERIFY(buttonDisabledOnReturn);
    QCOMPARE(countAfterWrite, std::string("1"));
    QCOMPARE(form.grabbedCount->text(), QStringLiteral("1"));
    QCOMPARE(form.startButton->text(), QStringLiteral("开始工作(&W)"));
    QVERIFY(form.startButton->isEnabled());
    QString expected;
    // Each line is sent ending in "\r\n" but shows as one paragraph, so the plain text has a
    // single "\n" per line. With 50 numbered lines plus the task line, the log holds 51 lines in
    // the order sent.
    for (int i = 0; i < 50; ++i) expected += QStringLiteral("第%1行\n").arg(i);
    expected += QStringLiteral("任务\n");
    QCOMPARE(form.activityLog->toPlainText(), expected);
    QCOMPARE(form.acceptedList->toPlainText(), QStringLiteral("姓名：张三\n"));
  }

  // On the main thread the calls take effect before they return, with no event loop run, so the
  // checks can follow directly.
  void callsFromTheMainThreadRunAtOnce() {
    EngineSide side;
    side.window.SetStartButton(Gbk("正在停止..."), false);
    side.window.AppendLog(Gbk("准备就绪，开始扫描。。。。\r\n"), Colour::Red);
    const auto& form = side.fixture.window().form();
    QCOMPARE(form.startButton->text(), QStringLiteral("正在停止..."));
    QVERIFY(!form.startButton->isEnabled());
    QCOMPARE(form.activityLog->toPlainText(), QStringLiteral("准备就绪，开始扫描。。。。\n"));
  }

  void messageBoxFromTheWorkerShowsOnTheMainThread() {
    EngineSide side;
    QVERIFY(RunOnWorker([&] { side.window.ShowMessage(Gbk("信息："), Gbk("你的用户名错误！")); }));
    QCOMPARE(side.fixture.dialogs.boxes.size(), std::size_t{1});
    const auto& box = side.fixture.dialogs.boxes[0];
    QCOMPARE(box.title, QStringLiteral("信息："));
    QCOMPARE(box.text, QStringLiteral("你的用户名错误！"));
    QCOMPARE(box.icon, Dialogs::Icon::None);
    // RecordingDialogs sets onMainThread by comparing the current thread with the application
    // object's thread at the moment the box is shown.
    QVERIFY(box.onMainThread);
  }

  void announcementsOfAWonTaskGoToTrayAndSpeakerOnTheMainThread() {
    EngineSide side;
    QVERIFY(RunOnWorker([&] {
      side.window.FlashTray(20);
      // The expected tray record joins the arguments with "|", so the true flag appears as 1.
      side.window.ShowBalloon(Gbk("任务提示"), Gbk("您接到一个任了，赶快去看看吧"), 1, 6000, true);
      // The path is passed as GBK and must reach the player as the same text in Unicode.
      side.window.PlaySound(Gbk("/声音/ring.wav"));
    }));
    QCOMPARE(side.tray.calls, QStringList({QStringLiteral("flash 20"),
                                           QStringLiteral("balloon 任务提示|您接到一个任了，赶快去看看吧|1|6000|1")}));
    QVERIFY(side.tray.allOnMainThread);
    QCOMPARE(side.sound.played, QStringList{QStringLiteral("/声音/ring.wav")});
    QVERIFY(side.sound.allOnMainThread);
  }
};

// Each call builds a new test object; its private slots are the QTest test functions.
std::unique_ptr<QObject> MakeQtWindowTest() { return std::make_unique<QtWindowTest>(); }

}  // namespace velkor::app::testing

#include "QtWindowTest.moc"
