// SPDX-License-Identifier: MIT
// The live statistics window: every figure in its row, the plot's points, the refresh
// once a second while shown, and a window of its own beside the main window.
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QValueAxis>

#include "AppTestSuites.h"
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
  Snapshot s = velkor::testing::KnownSnapshot();
  s.unknown = 11;
  s.pacingGap = microseconds(12'500);
  s.pacingLearnedRate = 30.54;
  s.series = {{1, 30, 0}, {2, 31, 0}, {3, 29, 1}, {4, 0, 1}, {5, 12.5, 3}};
  return s;
}

}  // namespace

class StatisticsWindowTest : public QObject {
  Q_OBJECT

 private slots:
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
    StatisticsWindow window([] { return ExampleSnapshot(); });
    window.Refresh();
    QLabel* label = window.Figure(figure);
    QVERIFY(label != nullptr);
    QCOMPARE(label->text(), text);
    // Each figure has its caption beside it.
    QLabel* caption = nullptr;
    for (QLabel* candidate : window.findChildren<QLabel*>()) {
      if (candidate->buddy() == label) caption = candidate;
    }
    QVERIFY(caption != nullptr);
    QVERIFY(!caption->text().isEmpty());
  }

  void nothingMeasuredShowsADash() {
    StatisticsWindow window([] { return Snapshot{}; });
    window.Refresh();
    for (const char* figure :
         {"roundTripMedian", "roundTripP95", "reactionMedian", "reactionP95", "pacingGap", "pacingRate"}) {
      QCOMPARE(window.Figure(QString::fromLatin1(figure))->text(), QStringLiteral("—"));
    }
    QCOMPARE(window.Figure(QStringLiteral("polls"))->text(), QStringLiteral("0"));
    QCOMPARE(window.PollRateSeries()->count(), 0);
  }

  void plotHasThePollRateAndTheWinsOfEveryPoint() {
    StatisticsWindow window([] { return ExampleSnapshot(); });
    window.Refresh();
    const QList<QPointF> rates = window.PollRateSeries()->points();
    const QList<QPointF> expectedRates = {{1, 30}, {2, 31}, {3, 29}, {4, 0}, {5, 12.5}};
    QCOMPARE(rates, expectedRates);
    // The wins climb in steps where they were counted, from 0 at the start.
    const QList<QPointF> wins = window.WinsSeries()->points();
    const QList<QPointF> expectedWins = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {4, 1}, {5, 1}, {5, 3}};
    QCOMPARE(wins, expectedWins);
    // Both lines fit their axes.
    const auto axes = window.PollRateSeries()->attachedAxes();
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

  void aLongRunIsPlottedInHours() {
    Snapshot s;
    s.series = {{3600, 30, 1}, {7200, 28, 2}, {10800, 31, 2}};
    StatisticsWindow window([s] { return s; });
    window.Refresh();
    const QList<QPointF> expected = {{1, 30}, {2, 28}, {3, 31}};
    QCOMPARE(window.PollRateSeries()->points(), expected);
  }

  void refreshesOnceASecondWhileShownAndStopsWhenHidden() {
    int asked = 0;
    StatisticsWindow window([&asked] {
      Snapshot s;
      s.polls = static_cast<std::uint64_t>(++asked);
      return s;
    });
    QCOMPARE(window.RefreshTimer().interval(), 1000);
    QVERIFY(!window.RefreshTimer().isActive());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.Figure(QStringLiteral("polls"))->text(), QStringLiteral("1"));  // at once when shown
    QTRY_COMPARE_WITH_TIMEOUT(window.Figure(QStringLiteral("polls"))->text(), QStringLiteral("2"), 5000);
    window.hide();
    QVERIFY(!window.RefreshTimer().isActive());
  }

  void isAWindowOfItsOwnAndLeavesItsParentAlone() {
    QWidget main;
    auto* layout = new QVBoxLayout(&main);
    auto* button = new QPushButton(QStringLiteral("开始工作(&W)"));
    layout->addWidget(button);
    main.resize(400, 300);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    const QRect before = button->geometry();
    const QSize mainBefore = main.size();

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

std::unique_ptr<QObject> MakeStatisticsWindowTest() { return std::make_unique<StatisticsWindowTest>(); }

}  // namespace velkor::app::testing

#include "StatisticsWindowTest.moc"
