// SPDX-License-Identifier: MIT
// The one-line summary of the headless runner, byte for byte.
#include <gtest/gtest.h>

#include "support/KnownSnapshot.h"
#include "statistics/SummaryLine.h"

namespace velkor::statistics {
namespace {

using std::chrono::microseconds;

// KnownSnapshot's elapsed of 605.25 s shows as 0:10:05, so the fraction of a second is dropped.
// Rates of 31.04 and 29.74 show with one decimal as 31.0 and 29.7, and a round-trip median of
// 28,130 µs shows as 28.1毫秒.
TEST(SummaryLineTest, ShowsEveryFigureOfAKnownSnapshot) {
  EXPECT_EQ(SummaryLine(velkor::testing::KnownSnapshot()),
            "运行 0:10:05 | 轮询 18000次 近10秒 31.0次/秒 全程 29.7次/秒 | 限流页 3 退避 6.0秒 | 网络失败 1 | "
            "任务 发现 820 待接 40 判定 38 | 拒绝 黑名单 2 日限 3 担保金 5 | 接手请求 28 抢到 20 没抢到 7 未知 1 | "
            "往返 中位 28.1毫秒 P95 41.0毫秒 | 反应 中位 35.2毫秒 P95 60.3毫秒");
}

// A default Snapshot has no round-trip or reaction samples, so each shows 无 instead of a median
// and P95, and no pacing part ends the line.
TEST(SummaryLineTest, AnEmptyRunSaysNoneForTheDurations) {
  EXPECT_EQ(SummaryLine(Snapshot{}),
            "运行 0:00:00 | 轮询 0次 近10秒 0.0次/秒 全程 0.0次/秒 | 限流页 0 退避 0.0秒 | 网络失败 0 | "
            "任务 发现 0 待接 0 判定 0 | 拒绝 黑名单 0 日限 0 担保金 0 | 接手请求 0 抢到 0 没抢到 0 未知 0 | "
            "往返 无 | 反应 无");
}

// Twenty-seven hours stay in the hour field rather than wrapping at a day. The extra 999,999 µs
// does not carry into the seconds, giving 27:04:05. A gap of 12,500 µs and a rate of 30.54 show as
// 12.5毫秒 and 30.5次/秒.
TEST(SummaryLineTest, ShowsThePacingOnceItIsSetAndHoursBeyondADay) {
  Snapshot s;
  s.elapsed = std::chrono::hours(27) + std::chrono::minutes(4) + std::chrono::seconds(5) + microseconds(999'999);
  s.pacingGap = microseconds(12'500);
  s.pacingLearnedRate = 30.54;
  const std::string line = SummaryLine(s);
  // rfind from position 0 matches only at the start, so this checks the line begins with the
  // prefix.
  EXPECT_EQ(line.rfind("运行 27:04:05 | ", 0), 0u) << line;
  const std::string tail = " | 节奏 间隔 12.5毫秒 学得 30.5次/秒";
  // Stops the test before substr when the line is shorter than the tail, which would put the start
  // out of range.
  ASSERT_GE(line.size(), tail.size());
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
  // The summary must be a single line, with the pacing part on the same line as everything else.
  EXPECT_EQ(line.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace velkor::statistics
