// SPDX-License-Identifier: MIT
#include "statistics/SummaryLine.h"

#include "statistics/NumberText.h"

namespace velkor::statistics {

namespace {

// A plain decimal without digit grouping.
std::string Count(std::uint64_t value) { return std::to_string(value); }

std::string Latency(const char* label, const LatencySummary& summary) {
  std::string text = label;
  // With no durations, the label is followed by "无" rather than medians of 0, because a summary
  // with count 0 holds 0 there.
  if (summary.count == 0) return text + " 无";
  return text + " 中位 " + MillisecondsText(summary.median) + " P95 " + MillisecondsText(summary.p95);
}

}  // namespace

std::string MillisecondsText(std::chrono::microseconds duration) {
  // Turns microseconds into milliseconds before FixedText keeps one decimal. For example, 28'149
  // µs becomes 28.149 ms.
  return FixedText(static_cast<double>(duration.count()) / 1000.0, 1) + "毫秒";
}

std::string SummaryLine(const Snapshot& s) {
  // The sections follow in a fixed order, each after " | ".
  std::string line = "运行 " + ClockText(s.elapsed);
  line += " | 轮询 " + Count(s.polls) + "次 近10秒 " + FixedText(s.pollsPerSecondLast10s, 1) + "次/秒 全程 " +
          FixedText(s.pollsPerSecondRun, 1) + "次/秒";
  line += " | 限流页 " + Count(s.throttlePages) + " 退避 " +
          FixedText(std::chrono::duration<double>(s.backoff).count(), 1) + "秒";
  line += " | 网络失败 " + Count(s.transportFailures);
  line += " | 任务 发现 " + Count(s.tasksSeen) + " 待接 " + Count(s.tasksOffered) + " 判定 " + Count(s.tasksJudged);
  line += " | 拒绝 黑名单 " + Count(s.refused[RuleIndex(Rule::Blacklist)]) + " 日限 " +
          Count(s.refused[RuleIndex(Rule::DailyLimit)]) + " 担保金 " + Count(s.refused[RuleIndex(Rule::DepositRange)]);
  line += " | 接手请求 " + Count(s.acceptRequests) + " 抢到 " + Count(s.won) + " 没抢到 " + Count(s.lost) + " 未知 " +
          Count(s.unknown);
  line += " | " + Latency("往返", s.roundTrip);
  line += " | " + Latency("反应", s.reaction);
  // The pacing section appears only when either value is nonzero. Both stay 0 while the adaptive
  // pacing has not set them.
  if (s.pacingGap.count() != 0 || s.pacingLearnedRate != 0) {
    line += " | 节奏 间隔 " + MillisecondsText(s.pacingGap) + " 学得 " + FixedText(s.pacingLearnedRate, 1) + "次/秒";
  }
  return line;
}

}  // namespace velkor::statistics
