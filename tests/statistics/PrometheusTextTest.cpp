// SPDX-License-Identifier: MIT
// The Prometheus text exposition: the exact text of a known snapshot, the format's
// grammar checked line by line, and promtool's own check where the machine has it.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "support/KnownSnapshot.h"
#include "support/ManualClock.h"
#include "statistics/PrometheusText.h"
#include "statistics/RunStatistics.h"
#include "support/TempDir.h"

namespace velkor::statistics {
namespace {

using std::chrono::microseconds;

// The whole text expected for KnownSnapshot. It fixes the order of families, every HELP wording
// and the number forms: shortest decimals such as 31.04, and whole values with no ".0", as in 6
// and 505. Changing any metric's name, help or format means changing this text.
constexpr const char* kKnownText = R"(# HELP velkor_run_start_time_seconds When the current run (or the last one) began, in seconds since the Unix epoch; 0 before the first run.
# TYPE velkor_run_start_time_seconds gauge
velkor_run_start_time_seconds 1700000000.25
# HELP velkor_run_seconds Seconds since the current run began, or the length of the last run once it ended.
# TYPE velkor_run_seconds gauge
velkor_run_seconds 605.25
# HELP velkor_working 1 while a run goes on (from the end of the login to the end of the work), else 0.
# TYPE velkor_working gauge
velkor_working 1
# HELP velkor_target_reached 1 when the last run ended because the grabbed count reached the target, else 0.
# TYPE velkor_target_reached gauge
velkor_target_reached 0
# HELP velkor_polls_total List-page requests of the run that ended: answered, throttled or failed (one cut short by a stop is not counted).
# TYPE velkor_polls_total counter
velkor_polls_total 18000
# HELP velkor_polls_per_second List-page requests per second over the last 10 whole seconds and over the whole run.
# TYPE velkor_polls_per_second gauge
velkor_polls_per_second{window="10s"} 31.04
velkor_polls_per_second{window="run"} 29.74
# HELP velkor_throttle_pages_total List-page requests the platform asked to slow down: its throttle page, or HTTP 429 or 503.
# TYPE velkor_throttle_pages_total counter
velkor_throttle_pages_total 3
# HELP velkor_backoff_seconds_total Seconds spent waiting after throttle pages (of list pages and of accepts), before asking again.
# TYPE velkor_backoff_seconds_total counter
velkor_backoff_seconds_total 6
# HELP velkor_transport_failures_total List-page requests that brought nothing usable: no whole answer (refused, unreachable, reset, timed out, TLS, a failing proxy), or an answer with a status other than 200, 429 and 503.
# TYPE velkor_transport_failures_total counter
velkor_transport_failures_total 1
# HELP velkor_tasks_seen_total Tasks read from list pages, every status, every sighting.
# TYPE velkor_tasks_seen_total counter
velkor_tasks_seen_total 820
# HELP velkor_tasks_offered_total Tasks waiting for a taker offered to the praise modes.
# TYPE velkor_tasks_offered_total counter
velkor_tasks_offered_total 40
# HELP velkor_tasks_judged_total Tasks judged by the acceptance rules, once per matching praise mode.
# TYPE velkor_tasks_judged_total counter
velkor_tasks_judged_total 38
# HELP velkor_tasks_refused_total Judged tasks refused, by the rule that refused them.
# TYPE velkor_tasks_refused_total counter
velkor_tasks_refused_total{rule="blacklist"} 2
velkor_tasks_refused_total{rule="daily_limit"} 3
velkor_tasks_refused_total{rule="deposit_range"} 5
# HELP velkor_accept_requests_total Accept requests sent, each one sent again after a throttle page included (not those of an accept cut short by a stop).
# TYPE velkor_accept_requests_total counter
velkor_accept_requests_total 28
# HELP velkor_accept_outcomes_total Accepts by outcome: won, lost to another taker (or not requestable), or unknown (no answer that tells).
# TYPE velkor_accept_outcomes_total counter
velkor_accept_outcomes_total{outcome="won"} 20
velkor_accept_outcomes_total{outcome="lost"} 7
velkor_accept_outcomes_total{outcome="unknown"} 1
# HELP velkor_history_save_failures_total Saves of the day's publisher history file (LOG/YYYYMMDD.XML) that failed.
# TYPE velkor_history_save_failures_total counter
velkor_history_save_failures_total 9
# HELP velkor_list_request_duration_seconds Round trip of list-page requests answered with a page or asked to slow down (throttle page, 429, 503), from sending to the end of the answer.
# TYPE velkor_list_request_duration_seconds histogram
velkor_list_request_duration_seconds_bucket{le="0.001"} 0
velkor_list_request_duration_seconds_bucket{le="0.0025"} 0
velkor_list_request_duration_seconds_bucket{le="0.005"} 0
velkor_list_request_duration_seconds_bucket{le="0.01"} 0
velkor_list_request_duration_seconds_bucket{le="0.025"} 9000
velkor_list_request_duration_seconds_bucket{le="0.05"} 17500
velkor_list_request_duration_seconds_bucket{le="0.1"} 17900
velkor_list_request_duration_seconds_bucket{le="0.25"} 17999
velkor_list_request_duration_seconds_bucket{le="0.5"} 17999
velkor_list_request_duration_seconds_bucket{le="1"} 17999
velkor_list_request_duration_seconds_bucket{le="2.5"} 17999
velkor_list_request_duration_seconds_bucket{le="5"} 17999
velkor_list_request_duration_seconds_bucket{le="10"} 17999
velkor_list_request_duration_seconds_bucket{le="+Inf"} 17999
velkor_list_request_duration_seconds_sum 505
velkor_list_request_duration_seconds_count 17999
# HELP velkor_reaction_seconds From the arrival of the list page that first showed a waiting task to the arrival of the accept's answer, for accepts whose outcome is known.
# TYPE velkor_reaction_seconds histogram
velkor_reaction_seconds_bucket{le="0.001"} 0
velkor_reaction_seconds_bucket{le="0.0025"} 0
velkor_reaction_seconds_bucket{le="0.005"} 0
velkor_reaction_seconds_bucket{le="0.01"} 0
velkor_reaction_seconds_bucket{le="0.025"} 0
velkor_reaction_seconds_bucket{le="0.05"} 20
velkor_reaction_seconds_bucket{le="0.1"} 27
velkor_reaction_seconds_bucket{le="0.25"} 28
velkor_reaction_seconds_bucket{le="0.5"} 28
velkor_reaction_seconds_bucket{le="1"} 28
velkor_reaction_seconds_bucket{le="2.5"} 28
velkor_reaction_seconds_bucket{le="5"} 28
velkor_reaction_seconds_bucket{le="10"} 28
velkor_reaction_seconds_bucket{le="+Inf"} 28
velkor_reaction_seconds_sum 1.12
velkor_reaction_seconds_count 28
# HELP velkor_pacing_gap_seconds The adaptive pacing's gap between list-page requests; 0 without it.
# TYPE velkor_pacing_gap_seconds gauge
velkor_pacing_gap_seconds 0
# HELP velkor_pacing_learned_polls_per_second The list-page rate the adaptive pacing has learned; 0 without it.
# TYPE velkor_pacing_learned_polls_per_second gauge
velkor_pacing_learned_polls_per_second 0
)";

TEST(PrometheusTextTest, KnownSnapshotGivesExactlyThisText) {
  EXPECT_EQ(PrometheusText(velkor::testing::KnownSnapshot()), kKnownText);
}

// An empty snapshot, as before the first run, must print zeros, including the reaction histogram's
// sum and count. No average may come out as NaN from dividing by a zero count.
TEST(PrometheusTextTest, BeforeAnyRunEveryFigureIsZero) {
  const std::string text = PrometheusText(Snapshot{});
  for (const char* line : {"velkor_run_start_time_seconds 0\n", "velkor_working 0\n", "velkor_target_reached 0\n",
                           "velkor_reaction_seconds_bucket{le=\"0.001\"} 0\n",
                           "velkor_reaction_seconds_bucket{le=\"+Inf\"} 0\n",
                           "velkor_reaction_seconds_sum 0\nvelkor_reaction_seconds_count 0\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  }
  EXPECT_EQ(text.find("NaN"), std::string::npos) << text;
}

// Durations on a bound count in its bucket ("le" is at most), one microsecond more in the
// next; the buckets add up, the last one is the count.
TEST(PrometheusTextTest, HistogramBucketsAreCumulativeAndTheirBoundsInclusive) {
  // The clock starts at 0, so every duration below is recorded in second 0.
  velkor::testing::ManualClock clock;
  RunStatistics stats(clock);
  // Each pair straddles a bound: 1000 µs is 0.001 s exactly, 1001 µs is just above it, and
  // likewise 25000/25001 µs at 0.025 s and 10 s/10.000001 s at 10 s. A full day lands only in
  // +Inf.
  for (const std::int64_t micros : std::initializer_list<std::int64_t>{0, 1'000, 1'001, 25'000, 25'001, 10'000'000,
                                                                       10'000'001, 86'400'000'000}) {
    stats.RecordPoll(PollResult::Page, microseconds(micros));
  }
  // A failed poll still counts in velkor_polls_total (9) but adds no round trip, so the histogram
  // count stays 8.
  stats.RecordPoll(PollResult::Failed, microseconds(1));  // no answer: no round trip
  const std::string text = PrometheusText(stats.TakeSnapshot());
  // Cumulative counts: 2 at 0.001 (0 and 1000 µs), 3 once 1001 µs is in, 4 at 0.025, 5 at 0.05, 6
  // at 10, and all 8 at +Inf.
  const std::vector<std::pair<std::string, int>> expected = {
      {"0.001", 2}, {"0.0025", 3}, {"0.005", 3}, {"0.01", 3}, {"0.025", 4}, {"0.05", 5}, {"0.1", 5},
      {"0.25", 5},  {"0.5", 5},    {"1", 5},     {"2.5", 5},  {"5", 5},     {"10", 6},   {"+Inf", 8}};
  for (const auto& [bound, count] : expected) {
    const std::string line =
        "velkor_list_request_duration_seconds_bucket{le=\"" + bound + "\"} " + std::to_string(count) + "\n";
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  }
  EXPECT_NE(text.find("velkor_list_request_duration_seconds_count 8\n"), std::string::npos) << text;
  // 0 + 1000 + 1001 + 25000 + 25001 + 10000000 + 10000001 + 86400000000 µs = 86420052003 µs,
  // printed in seconds with all six fractional digits.
  EXPECT_NE(text.find("velkor_list_request_duration_seconds_sum 86420.052003\n"), std::string::npos) << text;
  EXPECT_NE(text.find("velkor_polls_total 9\n"), std::string::npos) << text;
}

// The start is on the wall clock, for comparing runners; the run's state follows its end.
TEST(PrometheusTextTest, StartTimeAndWorkingFollowTheRun) {
  velkor::testing::ManualClock clock;
  // The start is read before RunStatistics is built and the clock has not moved, so it is the
  // run's start on the wall clock.
  const double startedAt = std::chrono::duration<double>(clock.WallNow().time_since_epoch()).count();
  RunStatistics stats(clock);
  stats.RecordHistorySaveFailure();
  stats.RecordHistorySaveFailure();
  clock.Advance(std::chrono::seconds(30));
  const std::string during = PrometheusText(stats.TakeSnapshot());
  // Only the whole seconds and the dot after them are matched, leaving the fractional digits
  // unchecked.
  EXPECT_NE(during.find("velkor_run_start_time_seconds " + std::to_string(static_cast<long long>(startedAt)) + "."),
            std::string::npos)
      << during;
  EXPECT_NE(during.find("velkor_working 1\n"), std::string::npos) << during;
  EXPECT_NE(during.find("velkor_history_save_failures_total 2\n"), std::string::npos) << during;
  // After Finish the elapsed time is frozen, so the further 30 s leave run_seconds at 30 and
  // working drops to 0.
  stats.Finish();
  clock.Advance(std::chrono::seconds(30));
  const std::string after = PrometheusText(stats.TakeSnapshot());
  EXPECT_NE(after.find("velkor_working 0\n"), std::string::npos) << after;
  EXPECT_NE(after.find("velkor_run_seconds 30\n"), std::string::npos) << after;
}

// Snapshots that stress the number forms: nothing yet, a real run, huge and tiny values.
std::vector<Snapshot> SampleSnapshots() {
  // An empty snapshot and the known one start the list.
  std::vector<Snapshot> snapshots = {Snapshot{}, velkor::testing::KnownSnapshot()};
  velkor::testing::ManualClock clock;
  RunStatistics stats(clock);
  for (int i = 0; i < 1000; ++i) {
    // Every seventh poll is throttled (143 of the 1000). Round trips grow from 20 ms by 17 µs
    // each, and each poll is 31 ms after the last, so the run spans about 31 s.
    stats.RecordPoll(i % 7 == 0 ? PollResult::Throttled : PollResult::Page, microseconds(20'000 + i * 17));
    stats.RecordReaction(microseconds(3 + i));
    clock.Advance(std::chrono::milliseconds(31));
  }
  // A 1 µs gap and a rate of 1e-7 force very small numbers through the formatter.
  stats.SetPacing(microseconds(1), 1e-7);
  snapshots.push_back(stats.TakeSnapshot());
  Snapshot huge = velkor::testing::KnownSnapshot();
  // Maximum counter, a rate near the double's top and the largest microsecond sum check that big
  // values still print as valid floats.
  huge.polls = UINT64_MAX;
  huge.pollsPerSecondRun = 1e300;
  huge.roundTrip.sum = microseconds(INT64_MAX);
  snapshots.push_back(huge);
  return snapshots;
}

// True for the text format's spellings of NaN and the infinities, or for text that from_chars
// reads as a double in full.
bool IsPrometheusFloat(const std::string& text) {
  if (text == "NaN" || text == "+Inf" || text == "-Inf") return true;
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole string must be consumed, so "1x" or a trailing space is refused.
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// The grammar of the text format, version 0.0.4: comment lines, samples of declared
// families in one block each, labels in the quoted form, values that read as floats.
void CheckGrammar(const std::string& text) {
  ASSERT_FALSE(text.empty());
  // The format needs every line, the last one included, to end with a newline.
  ASSERT_EQ(text.back(), '\n');
  const std::regex name("[a-zA-Z_:][a-zA-Z0-9_:]*");
  const std::regex help("# HELP ([a-zA-Z_:][a-zA-Z0-9_:]*) (.+)");
  const std::regex type("# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (counter|gauge|summary|histogram|untyped)");
  // Groups: 1 is the metric name, 2 the whole brace block, 3 and 4 the first and last labels, 5
  // the value. Label values may hold no quote, backslash or newline, since escapes are not
  // expected.
  const std::regex sample(
      R"(([a-zA-Z_:][a-zA-Z0-9_:]*)(\{([a-zA-Z_][a-zA-Z0-9_]*="[^"\\\n]*")(,[a-zA-Z_][a-zA-Z0-9_]*="[^"\\\n]*")*\})? (\S+))");
  // types maps a family to its declared type. helped holds the families that have a HELP line.
  // seriesSeen holds name plus label text, to catch a series printed twice. current is the family
  // of the last HELP.
  std::map<std::string, std::string> types;
  std::set<std::string> helped;
  std::set<std::string> seriesSeen;
  std::string current;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch match;
    if (std::regex_match(line, match, help)) {
      // A second HELP for a name would also mean its family appears in two blocks.
      EXPECT_TRUE(helped.insert(match[1]).second) << "second HELP: " << line;
      current = match[1];
    } else if (std::regex_match(line, match, type)) {
      // Each TYPE must come directly under the HELP of the same family.
      EXPECT_EQ(match[1], current) << "TYPE without its HELP right before: " << line;
      EXPECT_TRUE(types.emplace(match[1], match[2]).second) << "second TYPE: " << line;
    } else if (std::regex_match(line, match, sample)) {
      std::string family = match[1];
      const auto it = types.find(current);
      ASSERT_NE(it, types.end()) << "sample before any TYPE: " << line;
      // A histogram's _bucket, _sum and _count samples belong to the family's block, so they are
      // folded into its base name before the block check.
      if (it->second == "histogram" &&
          (family == current + "_bucket" || family == current + "_sum" || family == current + "_count")) {
        family = current;
      }
      // A sample of any other family here means the families are not printed in one contiguous
      // block each.
      EXPECT_EQ(family, current) << "sample outside its family's block: " << line;
      if (it->second == "counter") {
        // Counters must carry the _total suffix.
        EXPECT_EQ(family.substr(family.size() - 6), "_total") << line;
      }
      EXPECT_TRUE(IsPrometheusFloat(match[5])) << line;
      EXPECT_TRUE(seriesSeen.insert(std::string(match[1]) + std::string(match[2])).second) << "twice: " << line;
      // Every family must start with velkor_.
      EXPECT_EQ(family.rfind("velkor_", 0), 0u) << line;
    } else {
      ADD_FAILURE() << "not a line of the format: " << line;
    }
  }
  // Equal sizes mean that no family has a HELP without a TYPE.
  EXPECT_EQ(helped.size(), types.size());
}

TEST(PrometheusTextTest, EveryLineFollowsTheTextFormat) {
  for (const Snapshot& snapshot : SampleSnapshots()) {
    // The full text is attached so a grammar failure shows the output that caused it.
    SCOPED_TRACE(PrometheusText(snapshot));
    CheckGrammar(PrometheusText(snapshot));
  }
}

// promtool reads the text with Prometheus's own parser and lints the names and help.
TEST(PrometheusTextTest, PromtoolAcceptsTheText) {
  // VELKOR_PROMTOOL is fixed at build configuration and is empty when promtool is absent.
  const std::string promtool = VELKOR_PROMTOOL;
  if (promtool.empty()) GTEST_SKIP() << "promtool was not found when the build was configured";
  const velkor::testing::TempDir directory;
  int index = 0;
  for (const Snapshot& snapshot : SampleSnapshots()) {
    const auto input = directory.path() / ("metrics" + std::to_string(index) + ".txt");
    const auto output = directory.path() / ("promtool" + std::to_string(index) + ".txt");
    ++index;
    // Binary mode writes the newlines exactly as produced, on every platform.
    std::ofstream(input, std::ios::binary) << PrometheusText(snapshot);
    // Paths are single-quoted for the shell, and stderr joins stdout so all of promtool's report
    // is captured.
    const std::string command =
        "'" + promtool + "' check metrics < '" + input.string() + "' > '" + output.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream said(output);
    const std::string report((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, 0) << report << PrometheusText(snapshot);
    // promtool prints lint findings on names and help. The report must be empty as well as the
    // exit status zero.
    EXPECT_EQ(report, "") << PrometheusText(snapshot);
  }
}

}  // namespace
}  // namespace velkor::statistics
