// SPDX-License-Identifier: MIT
#include "win/dialogs/StatisticsFigures.h"

#include "statistics/NumberText.h"
#include "statistics/SummaryLine.h"
#include "system/WideText.h"

namespace velkor::win {
namespace {

using statistics::LatencySummary;
using statistics::Rule;
using statistics::RuleIndex;

// Shown in place of a figure that has no data yet.
constexpr wchar_t kNone[] = L"—";

std::wstring Wide(const std::string& utf8) { return system::WideFromUtf8(utf8); }
std::wstring Count(std::uint64_t value) { return std::to_wstring(value); }
std::wstring Rate(double perSecond) { return Wide(statistics::FixedText(perSecond, 1)) + L" 次/秒"; }
std::wstring Milliseconds(std::chrono::microseconds duration) { return Wide(statistics::MillisecondsText(duration)); }
// With no samples, the dash is shown instead of a median of zero.
std::wstring Median(const LatencySummary& summary) { return summary.count == 0 ? kNone : Milliseconds(summary.median); }
std::wstring P95(const LatencySummary& summary) { return summary.count == 0 ? kNone : Milliseconds(summary.p95); }

}  // namespace

// Element i must match kStatisticsFigures[i]. For example, index 14 is "won" and reads s.won, so
// adding or moving a figure means changing both lists in the same way.
std::array<std::wstring, kStatisticsFigures.size()> FigureTexts(const statistics::Snapshot& s) {
  // A run counts as paced when either the gap or the learned rate is non-zero. Otherwise both
  // pacing figures show the dash.
  const bool paced = s.pacingGap.count() != 0 || s.pacingLearnedRate != 0;
  return {
      Wide(statistics::ClockText(s.elapsed)),
      Count(s.polls),
      Rate(s.pollsPerSecondLast10s),
      Rate(s.pollsPerSecondRun),
      Count(s.throttlePages),
      Wide(statistics::FixedText(std::chrono::duration<double>(s.backoff).count(), 1)) + L" 秒",
      Count(s.transportFailures),
      Count(s.tasksSeen),
      Count(s.tasksOffered),
      Count(s.tasksJudged),
      Count(s.refused[RuleIndex(Rule::Blacklist)]),
      Count(s.refused[RuleIndex(Rule::DailyLimit)]),
      Count(s.refused[RuleIndex(Rule::DepositRange)]),
      Count(s.acceptRequests),
      Count(s.won),
      Count(s.lost),
      Count(s.unknown),
      Median(s.roundTrip),
      P95(s.roundTrip),
      Median(s.reaction),
      P95(s.reaction),
      paced ? Milliseconds(s.pacingGap) : kNone,
      paced ? Rate(s.pacingLearnedRate) : kNone,
  };
}

}  // namespace velkor::win
