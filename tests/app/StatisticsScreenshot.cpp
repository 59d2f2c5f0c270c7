// SPDX-License-Identifier: MIT
// Draws the statistics window after a made-up run of 45 minutes into a PNG file for the
// documentation:
//   app_statistics_screenshot <output.png>
// The run goes through the real counters on a clock moved by hand: about 30 polls a
// second with a throttled spell, some tasks, wins and losses.
#include <QApplication>
#include <QPixmap>
#include <random>

#include "app/StatisticsWindow.h"
#include "statistics/RunStatistics.h"
#include "support/ManualClock.h"

using namespace velkor;
using statistics::AcceptOutcome;
using statistics::PollResult;
using statistics::Rule;

int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));

  testing::ManualClock clock;
  statistics::RunStatistics stats(clock);
  std::mt19937 random(7);
  std::lognormal_distribution<double> roundTrip(std::log(28'000.0), 0.25);
  std::uniform_int_distribution<int> jitter(-3, 3);
  constexpr int kSeconds = 45 * 60;
  for (int second = 0; second < kSeconds; ++second) {
    // Minutes 17 and 18: the platform throttles every few polls and the loop backs off.
    const bool throttled = second >= 17 * 60 && second < 19 * 60;
    const int polls = throttled ? 4 : 30 + jitter(random) + (second > 30 * 60 ? 3 : 0);
    for (int i = 0; i < polls; ++i) {
      const auto rtt = std::chrono::microseconds(static_cast<std::int64_t>(roundTrip(random)));
      if (throttled && i % 2 == 1) {
        stats.RecordPoll(PollResult::Throttled, rtt);
        stats.RecordBackoff(std::chrono::milliseconds(2000) / 8);
      } else {
        stats.RecordPoll(PollResult::Page, rtt);
        stats.RecordTaskSeen(20);
      }
      clock.Advance(std::chrono::nanoseconds(std::chrono::seconds(1)) / polls);
    }
    if (second % 1100 == 500) stats.RecordPoll(PollResult::Failed, std::chrono::seconds(0));
    if (second % 53 == 7) {
      stats.RecordTaskOffered();
      stats.RecordTaskJudged();
      if (second % 4 == 0) {
        stats.RecordRefused(second % 3 == 0 ? Rule::Blacklist : Rule::DepositRange);
      } else if (second % 7 == 0) {
        stats.RecordRefused(Rule::DailyLimit);
      } else {
        stats.RecordAcceptRequest();
        stats.RecordReaction(std::chrono::microseconds(30'000 + 400 * jitter(random) + (second % 5) * 2000));
        stats.RecordAcceptOutcome(second % 3 == 0 ? AcceptOutcome::Lost : AcceptOutcome::Won);
      }
    }
  }
  clock.Advance(std::chrono::milliseconds(400));

  app::StatisticsWindow window([&stats] { return stats.TakeSnapshot(); });
  window.resize(900, 640);
  window.show();
  window.Refresh();
  QApplication::processEvents();
  return window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
