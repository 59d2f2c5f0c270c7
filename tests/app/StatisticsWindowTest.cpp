// SPDX-License-Identifier: MIT
// The live statistics window: every figure in its row, the plot's points, the refresh
// once a second while shown, and a window of its own beside the main window.
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QValueAxis>

#include "AppTestSuites.h"
#include "WindowFixture.h"
#include "app/StatisticsWindowOpener.h"
#include "app/WindowPlacement.h"
#include "support/KnownSnapshot.h"
#include "statisticswindow/StatisticsWindow.h"

namespace velkor::app::testing {

namespace {

using statistics::Snapshot;
using statisticswindow::StatisticsWindow;
using std::chrono::microseconds;

// The known ten-minute run, with an unknown count apart from the failures' (both show as
// plain numbers here), the adaptive pacing's figures and a plot long enough for a dip.
Snapshot ExampleSnapshot() {
  // Builds on the shared known run, so every figure not set below, such as the run time 0:10:05
  // and the 18000 polls, comes from it.
  Snapshot s = velkor::testing::KnownSnapshot();
  // Set apart from the one transport failure so the row test can tell the two counters apart: 11
  // here against 1 there.
  s.unknown = 11;
  // 12'500 µs is what the pacing-gap row must show as 12.5 milliseconds, with one decimal.
  s.pacingGap = microseconds(12'500);
  // Shown with one decimal, so the pacing-rate row expects 30.5.
  s.pacingLearnedRate = 30.54;
  // Each entry is seconds since the start, polls per second and wins so far; the rate falls to 0
  // at 4 s and the wins step from 1 to 3 at 5 s.
  s.series = {{1, 30, 0}, {2, 31, 0}, {3, 29, 1}, {4, 0, 1}, {5, 12.5, 3}};
  return s;
}

}  // namespace

// Created through MakeStatisticsWindowTest at the end; each private slot is a test, and a slot
// ending in _data supplies the rows for the slot of the same name.
class StatisticsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // One row per figure: its name as Figure() looks it up, and the exact text the label must carry
  // after one Refresh of ExampleSnapshot.
  void showsEveryFigureInItsRow_data() {
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("text");
    QTest::newRow("run time") << "runTime"
                              << "0:10:05";
    QTest::newRow("polls") << "polls"
                           << "18000";
    QTest::newRow("rate 10 s") << "rateLast10s"
                               << "31.0 次/秒";
    QTest::newRow("rate run") << "rateRun"
                              << "29.7 次/秒";
    QTest::newRow("throttle") << "throttlePages"
                              << "3";
    QTest::newRow("backoff") << "backoff"
                             << "6.0 秒";
    QTest::newRow("failures") << "transportFailures"
                              << "1";
    QTest::newRow("seen") << "tasksSeen"
                          << "820";
    QTest::newRow("offered") << "tasksOffered"
                             << "40";
    QTest::newRow("judged") << "tasksJudged"
                            << "38";
    QTest::newRow("blacklist") << "refusedBlacklist"
                               << "2";
    QTest::newRow("daily limit") << "refusedDailyLimit"
                                 << "3";
    QTest::newRow("deposit") << "refusedDepositRange"
                             << "5";
    QTest::newRow("accept requests") << "acceptRequests"
                                     << "28";
    QTest::newRow("won") << "won"
                         << "20";
    QTest::newRow("lost") << "lost"
                          << "7";
    QTest::newRow("unknown") << "unknown"
                             << "11";
    QTest::newRow("rtt median") << "roundTripMedian"
                                << "28.1毫秒";
    QTest::newRow("rtt p95") << "roundTripP95"
                             << "41.0毫秒";
    QTest::newRow("reaction median") << "reactionMedian"
                                     << "35.2毫秒";
    QTest::newRow("reaction p95") << "reactionP95"
                                  << "60.3毫秒";
    QTest::newRow("pacing gap") << "pacingGap"
                                << "12.5毫秒";
    QTest::newRow("pacing rate") << "pacingRate"
                                 << "30.5 次/秒";
  }

  void showsEveryFigureInItsRow() {
    QFETCH(QString, figure);
    QFETCH(QString, text);
    // The window takes a callable that yields a snapshot; the labels are filled by the explicit
    // Refresh below, with the window never shown.
    StatisticsWindow window([] { return ExampleSnapshot(); });
    window.Refresh();
    // Figure returns the label for a name; the null check turns an unknown name into a test
    // failure rather than a crash.
    QLabel* label = window.Figure(figure);
    QVERIFY(label != nullptr);
    QCOMPARE(label->text(), text);
    // Each figure has its caption beside it.
    QLabel* caption = nullptr;
    // Captions are linked to their figure through QLabel::buddy, so any label whose buddy is this
    // figure's label counts, and its text must not be empty.
    for (QLabel* candidate : window.findChildren<QLabel*>()) {
      if (candidate->buddy() == label) caption = candidate;
    }
    QVERIFY(caption != nullptr);
    QVERIFY(!caption->text().isEmpty());
  }

  void nothingMeasuredShowsADash() {
    // A default Snapshot stands for a run with nothing measured yet.
    StatisticsWindow window([] { return Snapshot{}; });
    window.Refresh();
    // The timing and pacing figures have no sample to summarise and must show a dash, while a
    // plain counter such as polls shows 0.
    for (const char* figure :
         {"roundTripMedian", "roundTripP95", "reactionMedian", "reactionP95", "pacingGap", "pacingRate"}) {
      QCOMPARE(window.Figure(QString::fromLatin1(figure))->text(), QStringLiteral("—"));
    }
    QCOMPARE(window.Figure(QStringLiteral("polls"))->text(), QStringLiteral("0"));
    // With an empty series the rate line has no points at all.
    QCOMPARE(window.PollRateSeries()->count(), 0);
  }

  void plotHasThePollRateAndTheWinsOfEveryPoint() {
    // A run that ended on its last sample, with the counter where the samples left it.
    Snapshot example = ExampleSnapshot();
    // Elapsed and won match the last sample, 5 s and 3 wins, so the wins line needs no extra end
    // point.
    example.elapsed = std::chrono::seconds(5);
    example.won = 3;
    StatisticsWindow window([example] { return example; });
    window.Refresh();
    const QList<QPointF> rates = window.PollRateSeries()->points();
    // The rate line carries the samples unchanged, the drop to 0 at 4 s included.
    const QList<QPointF> expectedRates = {{1, 30}, {2, 31}, {3, 29}, {4, 0}, {5, 12.5}};
    QCOMPARE(rates, expectedRates);
    // The wins climb in steps where they were counted, from 0 at the start.
    const QList<QPointF> wins = window.WinsSeries()->points();
    // Traced from wins 0, 0, 1, 1, 3 at 1 to 5 s: the line starts at (0, 0), adds a point at each
    // sample at the old count, and where the count changed adds a second point at the same time
    // with the new count, giving (3, 0) then (3, 1) and (5, 1) then (5, 3).
    const QList<QPointF> expectedWins = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {4, 1}, {5, 1}, {5, 3}};
    QCOMPARE(wins, expectedWins);
    // Both lines fit their axes.
    const auto axes = window.PollRateSeries()->attachedAxes();
    // The rate line has exactly one horizontal and one vertical axis, both value axes; their
    // ranges need only cover the peak rate 31 and the last time 5.
    QCOMPARE(axes.size(), 2);
    for (QAbstractAxis* axis : axes) {
      auto* value = qobject_cast<QValueAxis*>(axis);
      QVERIFY(value != nullptr);
      if (axis->orientation() == Qt::Vertical) QVERIFY(value->max() >= 31);
      if (axis->orientation() == Qt::Horizontal) {
        QVERIFY(value->max() >= 5);
        QCOMPARE(value->titleText(), QStringLiteral("运行时间（秒）"));
      }
    }
  }

  // Each row gives the run's end in seconds, the counter at that moment and the points the wins
  // line must end with; ending at 2.4 s with 2 wins, the line runs flat from the last sample (2,
  // 1) to (2.4, 1), then steps up to (2.4, 2).
  void theWinsLineEndsOnTheCounterWhenTheRunEnds_data() {
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<int>("won");
    QTest::addColumn<QList<QPointF>>("lastPoints");
    // Samples at 1 s and 2 s ({1, 30, 0}, {2, 31, 1}); the run ends after them.
    QTest::newRow("the target reached between two samples")
        << 2.4 << 2 << QList<QPointF>{{2, 1}, {2.4, 1}, {2.4, 2}};
    // The counter still equals the last sample's 1, so after the step at 2 s the line only runs on
    // flat to (2.7, 1).
    QTest::newRow("no win after the last sample") << 2.7 << 1 << QList<QPointF>{{2, 0}, {2, 1}, {2.7, 1}};
    // Ended exactly at the last sample with one more win: no flat run is added, only a step from
    // (2, 1) to (2, 2) at the same time.
    QTest::newRow("ended on a sample, a win counted at it") << 2.0 << 2 << QList<QPointF>{{2, 1}, {2, 2}};
  }
  void theWinsLineEndsOnTheCounterWhenTheRunEnds() {
    QFETCH(double, elapsed);
    QFETCH(int, won);
    QFETCH(QList<QPointF>, lastPoints);
    Snapshot s;
    s.series = {{1, 30, 0}, {2, 31, 1}};
    // Converts the row's seconds into the microseconds elapsed holds, truncating any remainder
    // below one microsecond.
    s.elapsed = std::chrono::duration_cast<microseconds>(std::chrono::duration<double>(elapsed));
    s.won = static_cast<std::uint64_t>(won);
    StatisticsWindow window([s] { return s; });
    window.Refresh();
    const QList<QPointF> wins = window.WinsSeries()->points();
    // Compares only the tail of the line, as many points as the row lists, and then checks that it
    // ends on the final counter.
    QCOMPARE(wins.mid(wins.size() - lastPoints.size()), lastPoints);
    QCOMPARE(wins.last().y(), static_cast<double>(won));
    // The time axis reaches the end of the run.
    for (QAbstractAxis* axis : window.WinsSeries()->attachedAxes()) {
      // Each horizontal axis must reach the end of the run, not only the last sample at 2 s.
      if (axis->orientation() == Qt::Horizontal) QVERIFY(qobject_cast<QValueAxis*>(axis)->max() >= elapsed);
    }
  }

  // Qt Charts shortens an axis title that its axis has no room for ("抢到" became "..."
  // beside labels of one digit); every range must leave both titles whole.
  void bothAxisTitlesStayWholeAtEveryRange_data() {
    // Rates from 0 to 4000 and win counts from 0 to 2000 give axis labels of one to four digits; 6
    // rates times 7 counts make 42 rows.
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("won");
    for (const double rate : {0.0, 3.0, 9.5, 12.0, 250.0, 4000.0}) {
      for (const int won : {0, 1, 3, 9, 12, 150, 2000}) {
        QTest::addRow("%g polls/s, %d won", rate, won) << rate << won;
      }
    }
  }
  void bothAxisTitlesStayWholeAtEveryRange() {
    QFETCH(double, rate);
    QFETCH(int, won);
    Snapshot s;
    // Two samples, the second at the full rate and count, so the axes must span up to those
    // values.
    s.series = {{1, rate / 2, 0}, {2, rate, static_cast<std::uint64_t>(won)}};
    s.elapsed = std::chrono::seconds(2);
    s.won = static_cast<std::uint64_t>(won);
    StatisticsWindow window([s] { return s; });
    // Shown at a fixed size so the chart is laid out and its titles drawn as on screen; the
    // figures come from the refresh done on showing, as no Refresh is called.
    window.resize(900, 640);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The chart view is found by its object name; every visible text item in its scene is
    // gathered, and each axis title must appear among them unshortened, with the failure message
    // listing what was found.
    auto* plot = window.findChild<QGraphicsView*>(QStringLiteral("statisticsPlot"));
    QVERIFY(plot != nullptr);
    QStringList texts;
    for (QGraphicsItem* item : plot->scene()->items()) {
      if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text != nullptr && text->isVisible()) {
        texts << text->toPlainText();
      }
    }
    for (const QString& title : {QStringLiteral("次/秒"), QStringLiteral("抢到"), QStringLiteral("运行时间（秒）")}) {
      QVERIFY2(texts.contains(title), qPrintable(title + QStringLiteral(" not among: ") + texts.join(QLatin1Char('|'))));
    }
  }

  // Rows give the main window's frame, the wanted size, the screen's available area and the frame
  // FrameBeside must return.
  void opensBesideTheMainWindowFullyOnItsScreen_data() {
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("expected");
    // Frames, decorations included; the screens' areas without their panels.
    QTest::newRow("room on the right") << QRect(50, 50, 780, 590) << QSize(900, 680) << QRect(0, 0, 1920, 1050)
                                       << QRect(830, 50, 900, 680);
    // Main ends at 1000 + 780 = 1780, and 1780 + 900 passes 1920, so the window goes left to 1000
    // − 900 = 100; in the row above it fits on the right at 50 + 780 = 830.
    QTest::newRow("room on the left only") << QRect(1000, 100, 780, 590) << QSize(900, 680)
                                           << QRect(0, 0, 1920, 1050) << QRect(100, 100, 900, 680);
    // Right leaves 1280 − 830 = 450 and left leaves 50, neither enough for 900; the right side is
    // wider, so x is pushed back to 1280 − 900 = 380, while y 50 + 680 = 730 stays within 1024.
    QTest::newRow("no room beside: the wider side, pushed onto the screen, not past its bottom")
        << QRect(50, 50, 780, 590) << QSize(900, 680) << QRect(0, 0, 1280, 1024) << QRect(380, 50, 900, 680);
    // Level with main at 400 it would end at 1080, past 1050, so it moves up to 1050 − 680 = 370.
    QTest::newRow("main low on the screen: moved up to end at the bottom")
        << QRect(50, 400, 780, 590) << QSize(900, 680) << QRect(0, 0, 1920, 1050) << QRect(830, 370, 900, 680);
    // 800 × 600 holds neither 900 nor 680, so the frame becomes the whole screen area.
    QTest::newRow("a screen smaller than the window: cut to it") << QRect(50, 50, 780, 590) << QSize(900, 680)
                                                                 << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 600);
    // Positions are in desktop coordinates: main ends at 2780, and 2780 + 900 = 3680 stays within
    // the second screen, which ends at 3840.
    QTest::newRow("a second screen to the right") << QRect(2000, 30, 780, 590) << QSize(900, 680)
                                                   << QRect(1920, 0, 1920, 1050) << QRect(2780, 30, 900, 680);
  }
  void opensBesideTheMainWindowFullyOnItsScreen() {
    QFETCH(QRect, main);
    QFETCH(QSize, wanted);
    QFETCH(QRect, screen);
    QFETCH(QRect, expected);
    const QRect placed = FrameBeside(main, wanted, screen);
    QCOMPARE(placed, expected);
    // Besides the exact frame, every result must lie within the given screen area.
    QVERIFY(screen.contains(placed));
  }

  void theMenuOpensItOnTheMainWindowsScreenAllOfItSeen() {
    WindowFixture fixture;
    MainWindow& main = fixture.window();
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // The opener takes the main window and the snapshot source, and is pointed at the plugin the
    // build names before the menu action asks for the window.
    StatisticsWindowOpener opener(main, [] { return ExampleSnapshot(); });
    opener.SetPluginPath(QStringLiteral(VELKOR_STATISTICS_WINDOW_PLUGIN));
    main.form().statisticsAction->trigger();
    QWidget* statistics = opener.window();
    QVERIFY(statistics != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(statistics));
    // Same screen as main; the frame, decorations included, must fit the available area, and the
    // message prints its position and size on failure.
    QCOMPARE(statistics->screen(), main.screen());
    const QRect available = main.screen()->availableGeometry();
    QVERIFY2(available.contains(statistics->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5x%6")
                            .arg(statistics->frameGeometry().x())
                            .arg(statistics->frameGeometry().y())
                            .arg(statistics->frameGeometry().width())
                            .arg(statistics->frameGeometry().height())
                            .arg(available.width())
                            .arg(available.height())));
    // It starts level with the main window, unless that would take it past the bottom.
    QCOMPARE(statistics->frameGeometry().top(),
             std::min(main.frameGeometry().top(), available.bottom() + 1 - statistics->frameGeometry().height()));
  }

  void aLongRunIsPlottedInHours() {
    // Samples an hour apart put the time axis in hours, so 3600, 7200 and 10800 s become 1, 2 and
    // 3.
    Snapshot s;
    s.series = {{3600, 30, 1}, {7200, 28, 2}, {10800, 31, 2}};
    StatisticsWindow window([s] { return s; });
    window.Refresh();
    const QList<QPointF> expected = {{1, 30}, {2, 28}, {3, 31}};
    QCOMPARE(window.PollRateSeries()->points(), expected);
  }

  void refreshesOnceASecondWhileShownAndStopsWhenHidden() {
    // Each call of the source raises asked and reports it as the poll count, so the polls label
    // shows how many snapshots have been taken.
    int asked = 0;
    StatisticsWindow window([&asked] {
      Snapshot s;
      s.polls = static_cast<std::uint64_t>(++asked);
      return s;
    });
    // Built but not shown, the window has its timer set to 1000 ms and idle.
    QCOMPARE(window.RefreshTimer().interval(), 1000);
    QVERIFY(!window.RefreshTimer().isActive());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.Figure(QStringLiteral("polls"))->text(), QStringLiteral("1"));  // at once when shown
    // The next timer tick, about a second later, shows 2; the 5000 ms timeout leaves room on a
    // slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(window.Figure(QStringLiteral("polls"))->text(), QStringLiteral("2"), 5000);
    window.hide();
    // Hiding stops the timer, so a hidden window asks for no more snapshots.
    QVERIFY(!window.RefreshTimer().isActive());
  }

  void isAWindowOfItsOwnAndLeavesItsParentAlone() {
    // A parent with a layout holding one button, to check that the statistics window never joins
    // that layout.
    QWidget main;
    auto* layout = new QVBoxLayout(&main);
    auto* button = new QPushButton(QStringLiteral("开始工作(&W)"));
    layout->addWidget(button);
    main.resize(400, 300);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    const QRect before = button->geometry();
    const QSize mainBefore = main.size();

    // Even with a parent it must open as a top-level window with its own title, leaving the layout
    // count, the button's geometry and the parent's size as they were.
    auto* statistics = new StatisticsWindow([] { return ExampleSnapshot(); }, &main);
    statistics->show();
    QVERIFY(QTest::qWaitForWindowExposed(statistics));
    QVERIFY(statistics->isWindow());
    QCOMPARE(statistics->windowTitle(), QStringLiteral("运行统计"));
    QCOMPARE(layout->count(), 1);
    QCOMPARE(button->geometry(), before);
    QCOMPARE(main.size(), mainBefore);
  }
};

// Factory through which the app test suites create this test object.
std::unique_ptr<QObject> MakeStatisticsWindowTest() { return std::make_unique<StatisticsWindowTest>(); }

}  // namespace velkor::app::testing

#include "StatisticsWindowTest.moc"
