// SPDX-License-Identifier: MIT
// The tray icon against a recording surface: the offscreen platform has no system tray.
#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "IconPicture.h"
#include "RecordingTraySurface.h"
#include "tray/BuiltInIcons.h"
#include "tray/TrayIcon.h"

using namespace std::chrono_literals;
using velkor::tray::TrayIcon;
using velkor::tray::testing::PictureOf;
using velkor::tray::testing::PicturesOf;
using velkor::tray::testing::RecordingTraySurface;
using velkor::tray::testing::TrayRecord;

// Registers the two tray enums with Qt's meta-type system so that the data-driven tests below can
// use them as QTest columns and QFETCH types.
Q_DECLARE_METATYPE(QSystemTrayIcon::ActivationReason)
Q_DECLARE_METATYPE(QSystemTrayIcon::MessageIcon)

namespace {

// Short enough that a whole 20-flash run takes well under a second.
constexpr auto kFastPeriod = 2ms;
// Upper bound in milliseconds for any single signal wait. When a wait runs out, the helpers return
// false and the QVERIFY fails instead of the test hanging.
constexpr int kWait = 5000;

// Concatenates `times` copies of `unit`, and gives an empty list for zero or a negative count; for
// example Repeated({"red", "yellow"}, 2) gives red, yellow, red, yellow.
QStringList Repeated(const QStringList& unit, int times) {
  QStringList out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

}  // namespace

// Each test gets a fresh TrayIcon that owns a RecordingTraySurface writing into m_record. The
// tests drive the tray, then read back what the surface recorded and the tray's own flashing
// counters.
class TrayIconTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // The record is reset before the surface is built on it, so no test sees another test's icons,
    // balloons or hides.
    m_record = TrayRecord();
    auto surface = std::make_unique<RecordingTraySurface>(&m_record);
    // The tray takes ownership of the surface, so m_surface is only a borrowed pointer for
    // clicking and spying; it is valid exactly as long as m_tray.
    m_surface = surface.get();
    m_tray = std::make_unique<TrayIcon>(std::move(surface));
    // Every test starts with the normal icon shown. Clearing the recorded icons afterwards makes
    // recorded lists in the flashing tests begin with the flashing's own first picture.
    m_tray->SetTrayIcon(velkor::tray::NormalIcon(), TrayIcon::ProgramTip());
    m_record.icons.clear();
  }
  // Destroying the tray after each test hides its icon through the surface while m_record is still
  // alive.
  void cleanup() { m_tray.reset(); }

  void showsTheProgramsIconTipAndMenu() {
    QCOMPARE(TrayIcon::ProgramTip(), QStringLiteral("Velkor维柯网平台抢任务系统V3.0"));
    QCOMPARE(m_record.toolTip, TrayIcon::ProgramTip());
    QVERIFY(m_record.visible);
    QVERIFY(m_tray->isShown());
    // trayIcons()[0] is the picture the tray returns to; the flashing pictures follow it at index
    // 1 and on.
    QCOMPARE(PictureOf(m_tray->trayIcons()[0]), QStringLiteral("normal"));

    // The surface holds the tray's own menu pointer, not a copy, so actions triggered on
    // m_tray->menu() are the ones the user would click.
    QCOMPARE(m_record.menu, m_tray->menu());
    QCOMPARE(m_tray->menu()->title(), QStringLiteral("托盘菜单"));
    const QList<QAction*> actions = m_tray->menu()->actions();
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions[0]->text(), QStringLiteral("退出程序"));
  }

  // Uses its own tray and record so the fixture's already shown icon cannot hide the effect of a
  // null QIcon, which leaves the icon hidden and the tip unset.
  void withoutAnIconNothingIsShown() {
    TrayRecord record;
    TrayIcon tray(std::make_unique<RecordingTraySurface>(&record));
    tray.SetTrayIcon(QIcon(), TrayIcon::ProgramTip());
    QVERIFY(!tray.isShown());
    QVERIFY(!record.visible);
    QVERIFY(record.toolTip.isEmpty());
  }

  // RemoveTrayIcon hides the icon and SetTrayIcon shows it again. Destroying the TrayIcon hides it
  // too, which m_record, outliving the tray, can still show.
  void removingAndDestroyingTakeTheIconAway() {
    m_tray->RemoveTrayIcon();
    QVERIFY(!m_record.visible);
    QVERIFY(!m_tray->isShown());

    m_tray->SetTrayIcon(velkor::tray::NormalIcon(), TrayIcon::ProgramTip());
    QVERIFY(m_record.visible);
    m_tray.reset();
    QVERIFY(!m_record.visible);
  }

  // Each activation reason maps to the expected number of restore and minimise signals. Only
  // Trigger restores and only MiddleClick minimises; every other reason, Context included, emits
  // neither.
  void clicks_data() {
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<int>("restores");
    QTest::addColumn<int>("minimises");
    QTest::newRow("left click restores") << QSystemTrayIcon::Trigger << 1 << 0;
    QTest::newRow("middle click minimises") << QSystemTrayIcon::MiddleClick << 0 << 1;
    QTest::newRow("right click is the menu's") << QSystemTrayIcon::Context << 0 << 0;
    QTest::newRow("double click adds nothing") << QSystemTrayIcon::DoubleClick << 0 << 0;
    QTest::newRow("unknown does nothing") << QSystemTrayIcon::Unknown << 0 << 0;
  }
  void clicks() {
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(int, restores);
    QFETCH(int, minimises);
    QSignalSpy restore(m_tray.get(), &TrayIcon::restoreRequested);
    QSignalSpy minimise(m_tray.get(), &TrayIcon::minimiseRequested);
    QSignalSpy quit(m_tray.get(), &TrayIcon::quitRequested);
    // The counts are read right after the click with no waiting, so the tray must emit its signals
    // during the click itself.
    m_surface->click(reason);
    QCOMPARE(restore.count(), restores);
    QCOMPARE(minimise.count(), minimises);
    // No activation reason, in any row, ever asks to quit.
    QCOMPARE(quit.count(), 0);
  }

  void quitItemAsksToQuit() {
    QSignalSpy quit(m_tray.get(), &TrayIcon::quitRequested);
    // The menu's first and only action is the quit item; trigger() reaches quitRequested before
    // the count is read.
    m_tray->menu()->actions().at(0)->trigger();
    QCOMPARE(quit.count(), 1);
  }

  void wonTaskFlashesFortyTicksRedFirstThenNormal() {
    m_tray->FlashForWonTask(TrayIcon::kWonTaskFlashes, kFastPeriod);
    QVERIFY(m_tray->isFlashing());
    // Two ticks per flash, one red and one yellow: 20 flashes give 40 ticks.
    QCOMPARE(m_tray->totalTicks(), 40);
    QVERIFY(waitForFlashingToEnd());

    // The stop that opens every flashing, 20 red/yellow pairs, the normal icon at the end.
    const QStringList expected = QStringList{"normal"} + Repeated({"red", "yellow"}, 20) + QStringList{"normal"};
    // 42 pictures in all: normal when the flashing starts, 40 ticks, then normal once the last
    // tick is done.
    QCOMPARE(PicturesOf(m_record.icons), expected);
    // A flashing that ends on its own clears both counters and puts the phase back to 0.
    QCOMPARE(m_tray->phase(), 0);
    QCOMPARE(m_tray->ticksDone(), 0);
    QCOMPARE(m_tray->totalTicks(), 0);

    // A flashing that ran out starts the next one on red again.
    m_record.icons.clear();
    // One flash is two ticks, so the recorded list is the opening normal, red, yellow, and the
    // closing normal.
    m_tray->FlashForWonTask(1, kFastPeriod);
    QVERIFY(waitForFlashingToEnd());
    QCOMPARE(PicturesOf(m_record.icons), (QStringList{"normal", "red", "yellow", "normal"}));
  }

  void interruptedFlashingResumesOnTheOtherColour() {
    // The spy exists before the flashing starts but is cleared after, so the normal set on start
    // is not counted and the wait returns on the first tick.
    QSignalSpy iconSet(m_surface, &RecordingTraySurface::iconSet);
    m_tray->FlashForWonTask(TrayIcon::kWonTaskFlashes, kFastPeriod);
    iconSet.clear();
    // The wait returns on the first tick, before the timer can tick again.
    QVERIFY(iconSet.wait(kWait));
    QCOMPARE(PictureOf(m_record.icons.last()), QStringLiteral("red"));

    // Stopping after the red tick shows normal and clears the counters but keeps phase 1, which
    // makes the next flashing start on yellow.
    m_tray->StopTrayFlash();
    QVERIFY(!m_tray->isFlashing());
    QCOMPARE(PictureOf(m_record.icons.last()), QStringLiteral("normal"));
    QCOMPARE(m_tray->phase(), 1);
    QCOMPARE(m_tray->ticksDone(), 0);
    QCOMPARE(m_tray->totalTicks(), 0);

    // Restarting from phase 1 resumes on yellow, then alternates back to red.
    m_tray->FlashForWonTask(TrayIcon::kWonTaskFlashes, kFastPeriod);
    iconSet.clear();
    QVERIFY(iconSet.wait(kWait));
    QCOMPARE(PictureOf(m_record.icons.last()), QStringLiteral("yellow"));
    QVERIFY(iconSet.wait(kWait));
    QCOMPARE(PictureOf(m_record.icons.last()), QStringLiteral("red"));

    // Cut short again on yellow; a flashing that then runs its course, yellow first,
    // still leaves the next one to start on red.
    iconSet.clear();
    QVERIFY(iconSet.wait(kWait));
    QCOMPARE(PictureOf(m_record.icons.last()), QStringLiteral("yellow"));
    // Stopped right after a yellow tick, the phase is back at 0, so the flashing started next
    // opens on red.
    m_tray->StopTrayFlash();
    QCOMPARE(m_tray->phase(), 0);
    m_tray->FlashForWonTask(1, kFastPeriod);
    QVERIFY(iconSet.wait(kWait));
    QCOMPARE(PictureOf(m_record.icons.last()), QStringLiteral("red"));
    m_tray->StopTrayFlash();

    // The run stopped at 169 had just shown red, so this one starts on yellow. Running its full
    // two ticks still leaves the phase at 0.
    m_tray->FlashForWonTask(1, kFastPeriod);
    iconSet.clear();
    QVERIFY(iconSet.wait(kWait));
    QCOMPARE(PictureOf(m_record.icons.last()), QStringLiteral("yellow"));
    QVERIFY(waitForFlashingToEnd());
    // The last three recorded pictures are the yellow tick, the red tick and the normal icon shown
    // when the count runs out.
    QCOMPARE(PicturesOf(m_record.icons.mid(m_record.icons.size() - 3)), (QStringList{"yellow", "red", "normal"}));
    QCOMPARE(m_tray->phase(), 0);
    m_record.icons.clear();
    m_tray->FlashForWonTask(1, kFastPeriod);
    QVERIFY(waitForFlashingToEnd());
    QCOMPARE(PicturesOf(m_record.icons), (QStringList{"normal", "red", "yellow", "normal"}));
  }

  // Flash counts that are zero or negative, the two cases that give a flashing with no end.
  void noEndWithoutAPositiveFlashCount_data() {
    QTest::addColumn<int>("flashes");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -3;
  }
  void noEndWithoutAPositiveFlashCount() {
    QFETCH(int, flashes);
    // With a non-positive count, totalTicks is still set to twice the count (-3 gives -6) and
    // ticksDone never advances, so the run never reaches an end.
    m_tray->FlashTrayIcon(flashes, velkor::tray::FlashIcons(), kFastPeriod);
    // Well past the 40 ticks of a counted flashing, still going and counting nothing.
    QVERIFY(waitForIcons(61));
    QVERIFY(m_tray->isFlashing());
    QCOMPARE(m_tray->ticksDone(), 0);
    QCOMPARE(m_tray->totalTicks(), 2 * flashes);

    m_tray->StopTrayFlash();
    QVERIFY(!m_tray->isFlashing());
    QCOMPARE(PictureOf(m_record.icons.last()), QStringLiteral("normal"));
  }

  void fewerThanTwoFilesStopAndShowTheNormalIcon_data() {
    QTest::addColumn<int>("files");
    QTest::newRow("no file") << 0;
    QTest::newRow("one file") << 1;
  }
  void fewerThanTwoFilesStopAndShowTheNormalIcon() {
    QFETCH(int, files);
    // An endless flashing over the full picture set, run until four pictures are recorded, so the
    // next call meets a flashing already in progress.
    m_tray->FlashTrayIcon(0, velkor::tray::FlashIcons(), kFastPeriod);
    QVERIFY(waitForIcons(4));

    // With fewer than two pictures the tray stops flashing and shows the normal icon at once. It
    // still records totalTicks as 2 × 20 = 40 and resets ticksDone to 0.
    m_tray->FlashTrayIcon(20, velkor::tray::FlashIcons().mid(0, files), kFastPeriod);
    QVERIFY(!m_tray->isFlashing());
    QCOMPARE(PictureOf(m_record.icons.last()), QStringLiteral("normal"));
    QCOMPARE(m_tray->totalTicks(), 40);
    QCOMPARE(m_tray->ticksDone(), 0);
  }

  // The first picture's bytes do not decode as an image, so that frame holds a null icon; the
  // flashing carries on with the others.
  void aDamagedFileFlashesNoIcon() {
    QList<QByteArray> files = velkor::tray::FlashIcons();
    files[0] = QByteArray("not an icon at all, just some bytes");
    m_tray->FlashTrayIcon(1, files, kFastPeriod);
    QVERIFY(waitForFlashingToEnd());
    // "none" takes the place where red would be, and the yellow frame and the closing normal still
    // follow.
    QCOMPARE(PicturesOf(m_record.icons), (QStringList{"normal", "none", "yellow", "normal"}));
    // Index 1 is the first flashing frame, after the normal picture at 0, and it holds the damaged
    // entry.
    QVERIFY(m_tray->trayIcons()[1].isNull());
  }

  // Kind 1 gives the Information icon, and the display time is passed as the surface's timeout
  // hint. With auto hide on, the tray's own timer then hides the balloon.
  void wonTaskBalloonHidesAfterItsTime() {
    constexpr int kDisplayMs = 60;
    QElapsedTimer clock;
    clock.start();
    m_tray->ShowTrayBalloon(QStringLiteral("任务提示"), QStringLiteral("您接到一个任了，赶快去看看吧"), 1, kDisplayMs,
                            true);
    QCOMPARE(m_record.balloons.size(), 1);
    QCOMPARE(m_record.balloons[0].title, QStringLiteral("任务提示"));
    QCOMPARE(m_record.balloons[0].text, QStringLiteral("您接到一个任了，赶快去看看吧"));
    QCOMPARE(m_record.balloons[0].icon, QSystemTrayIcon::Information);
    QCOMPARE(m_record.balloons[0].timeoutHintMs, kDisplayMs);
    QVERIFY(m_record.balloonShown);
    QVERIFY(m_tray->isBalloonHidePending());
    // Neither the icon nor the tip changes for a balloon.
    QVERIFY(m_record.icons.isEmpty());
    QCOMPARE(m_record.toolTip, TrayIcon::ProgramTip());

    // Only the balloon is hidden; the icon and tip stay as checked above.
    QTRY_VERIFY_WITH_TIMEOUT(!m_record.balloonShown, kWait);
    // Allows 10% for timer coarseness: 60 × 9 / 10 = 54 ms is the earliest hide accepted.
    QVERIFY2(clock.elapsed() >= kDisplayMs * 9 / 10, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_record.balloonHides, 1);
    QVERIFY(!m_tray->isBalloonHidePending());
  }

  // Shows that a new balloon re-arms the one hide timer instead of adding a second one.
  void aSecondBalloonRestartsTheHideTime() {
    // The second balloon comes well inside the first one's time, with room for a slow machine.
    constexpr int kDisplayMs = 400;
    m_tray->ShowTrayBalloon(QStringLiteral("一"), QStringLiteral("first"), 1, kDisplayMs, true);
    QElapsedTimer clock;
    clock.start();
    // Waits a third of the display time, about 133 ms, before the second balloon arrives.
    QTRY_VERIFY_WITH_TIMEOUT(clock.elapsed() >= kDisplayMs / 3, kWait);
    QCOMPARE(m_record.balloonHides, 0);

    QElapsedTimer sinceSecond;
    sinceSecond.start();
    m_tray->ShowTrayBalloon(QStringLiteral("二"), QStringLiteral("second"), 1, kDisplayMs, true);
    QTRY_VERIFY_WITH_TIMEOUT(m_record.balloonHides > 0, kWait);
    // Timed from the second balloon, so the hide must come at least 360 ms after it, not after the
    // first.
    QVERIFY2(sinceSecond.elapsed() >= kDisplayMs * 9 / 10, qPrintable(QString::number(sinceSecond.elapsed())));
    // Exactly one hide for two balloons, so the first balloon's time did not also end in a hide.
    QCOMPARE(m_record.balloonHides, 1);
    QCOMPARE(m_record.balloons.size(), 2);
    QCOMPARE(m_record.balloons.last().text, QStringLiteral("second"));
  }

  // Kind 2 gives the Warning icon. Without auto hide no hide timer is pending, and the 10 ms
  // passed is not used as the hint.
  void aBalloonWithoutAutoHideStays() {
    m_tray->ShowTrayBalloon(QStringLiteral("t"), QStringLiteral("x"), 2, 10, false);
    QVERIFY(!m_tray->isBalloonHidePending());
    QVERIFY(m_record.balloonShown);
    QCOMPARE(m_record.balloons[0].icon, QSystemTrayIcon::Warning);
    // Left to the desktop: Qt's usual time, not the 10 ms passed.
    QCOMPARE(m_record.balloons[0].timeoutHintMs, 10000);
    QCOMPARE(m_record.balloonHides, 0);
  }

  // Kinds 1 to 3 map to information, warning and critical. Kind 0, kind 4 and any out-of-range
  // value such as -1 all give NoIcon.
  void balloonKinds_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSystemTrayIcon::MessageIcon>("icon");
    QTest::newRow("0 none") << 0 << QSystemTrayIcon::NoIcon;
    QTest::newRow("1 information") << 1 << QSystemTrayIcon::Information;
    QTest::newRow("2 warning") << 2 << QSystemTrayIcon::Warning;
    QTest::newRow("3 error") << 3 << QSystemTrayIcon::Critical;
    QTest::newRow("4 own icon: none here") << 4 << QSystemTrayIcon::NoIcon;
    QTest::newRow("-1") << -1 << QSystemTrayIcon::NoIcon;
  }
  void balloonKinds() {
    QFETCH(int, kind);
    QFETCH(QSystemTrayIcon::MessageIcon, icon);
    QCOMPARE(TrayIcon::MessageIconForKind(kind), icon);
  }

 private:
  // Both wait tick by tick on the surface's signal: bounded, and without sleeping.
  bool waitForFlashingToEnd() {
    // The spy is made before the loop so ticks between checks are still seen. The helper returns
    // false only when the tray keeps flashing with no new picture for kWait milliseconds.
    QSignalSpy iconSet(m_surface, &RecordingTraySurface::iconSet);
    while (m_tray->isFlashing()) {
      if (!iconSet.wait(kWait)) return false;
    }
    return true;
  }
  // Counts every recorded picture, including those set before this call, against the target.
  bool waitForIcons(qsizetype count) {
    QSignalSpy iconSet(m_surface, &RecordingTraySurface::iconSet);
    while (m_record.icons.size() < count) {
      if (!iconSet.wait(kWait)) return false;
    }
    return true;
  }

  // Declared before m_tray so it is destroyed after it: anything the surface records while the
  // tray is torn down lands in a live record.
  TrayRecord m_record;
  RecordingTraySurface* m_surface = nullptr;
  std::unique_ptr<TrayIcon> m_tray;
};

// QTEST_MAIN creates the application object that QMenu needs and runs each private slot as a test,
// with init and cleanup around it.
QTEST_MAIN(TrayIconTest)
#include "TrayIconTest.moc"
