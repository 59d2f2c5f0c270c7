// SPDX-License-Identifier: MIT
#include "statistics/PrometheusText.h"

#include <string_view>
#include <utility>

#include "statistics/NumberText.h"

namespace velkor::statistics {

namespace {

// Builds the whole exposition in one string. Each family writes its HELP and TYPE lines before its
// samples.
class Exposition {
 public:
  // Name and help are written as given, with no escaping. The help texts passed in this file
  // contain no backslash or line feed.
  void Family(std::string_view name, std::string_view type, std::string_view help) {
    m_text.append("# HELP ").append(name).append(" ").append(help).append("\n");
    m_text.append("# TYPE ").append(name).append(" ").append(type).append("\n");
  }
  // Labels come already formatted as name="value". With empty labels the line is bare, e.g.
  // "velkor_polls_total 12".
  void Sample(std::string_view name, std::string_view labels, const std::string& value) {
    m_text.append(name);
    if (!labels.empty()) m_text.append("{").append(labels).append("}");
    m_text.append(" ").append(value).append("\n");
  }
  // A counter or a gauge here is a family with a single unlabelled sample.
  void Counter(std::string_view name, std::string_view help, std::uint64_t value) {
    Family(name, "counter", help);
    Sample(name, {}, std::to_string(value));
  }
  void Gauge(std::string_view name, std::string_view help, const std::string& value) {
    Family(name, "gauge", help);
    Sample(name, {}, value);
  }
  // Cumulative buckets ending in +Inf, then the sum and the count, which is the +Inf
  // bucket's, so that the family stays consistent however the figures were read.
  void Histogram(const std::string& name, std::string_view help, const LatencySummary& summary) {
    Family(name, "histogram", help);
    // A running total makes the buckets cumulative. For example, export counts 3 and 5 give le
    // lines of 3 and 8.
    std::uint64_t below = 0;
    for (std::size_t i = 0; i < kExportBoundsMicros.size(); ++i) {
      below += summary.exportBuckets[i];
      // Bounds are in microseconds and are written as seconds: 28100 becomes le="0.0281".
      const std::string bound = SecondsText(std::chrono::microseconds(kExportBoundsMicros[i]));
      Sample(name + "_bucket", "le=\"" + bound + "\"", std::to_string(below));
    }
    // The entry after the last bound counts the durations above it; adding it gives the +Inf
    // total.
    below += summary.exportBuckets.back();
    Sample(name + "_bucket", R"(le="+Inf")", std::to_string(below));
    Sample(name + "_sum", {}, SecondsText(summary.sum));
    // Using the same total for the count keeps it equal to the +Inf bucket.
    Sample(name + "_count", {}, std::to_string(below));
  }
  // Moves the text out, so this is meant to be the last call on the object.
  std::string Take() { return std::move(m_text); }

 private:
  std::string m_text;
};

}  // namespace

std::string PrometheusText(const Snapshot& s) {
  Exposition out;
  // The start time goes through whole microseconds so that SecondsText keeps sub-second precision.
  const auto started = std::chrono::duration_cast<std::chrono::microseconds>(s.started.time_since_epoch());
  out.Gauge("velkor_run_start_time_seconds",
            "When the current run (or the last one) began, in seconds since the Unix epoch; 0 before the first run.",
            SecondsText(started));
  out.Gauge("velkor_run_seconds", "Seconds since the current run began, or the length of the last run once it ended.",
            SecondsText(s.elapsed));
  // Booleans are written as the numbers 1 and 0.
  out.Gauge("velkor_working", "1 while a run goes on (from the end of the login to the end of the work), else 0.",
            s.working ? "1" : "0");
  out.Gauge("velkor_target_reached", "1 when the last run ended because the grabbed count reached the target, else 0.",
            s.targetReached ? "1" : "0");

  out.Counter("velkor_polls_total",
              "List-page requests of the run that ended: answered, throttled or failed (one cut short by a stop is "
              "not counted).",
              s.polls);
  // Labelled families are built from Family and Sample directly, because Counter and Gauge write
  // one unlabelled sample. Both windows share one HELP and TYPE.
  out.Family("velkor_polls_per_second", "gauge",
             "List-page requests per second over the last 10 whole seconds and over the whole run.");
  out.Sample("velkor_polls_per_second", R"(window="10s")", ShortestText(s.pollsPerSecondLast10s));
  out.Sample("velkor_polls_per_second", R"(window="run")", ShortestText(s.pollsPerSecondRun));
  out.Counter("velkor_throttle_pages_total",
              "List-page requests the platform asked to slow down: its throttle page, or HTTP 429 or 503.",
              s.throttlePages);
  // The backoff is a duration written as seconds text, so it cannot go through Counter, which
  // takes a whole number.
  out.Family("velkor_backoff_seconds_total", "counter",
             "Seconds spent waiting after throttle pages (of list pages and of accepts), before asking again.");
  out.Sample("velkor_backoff_seconds_total", {}, SecondsText(s.backoff));
  out.Counter("velkor_transport_failures_total",
              "List-page requests that brought nothing usable: no whole answer (refused, unreachable, reset, timed "
              "out, TLS, a failing proxy), or an answer with a status other than 200, 429 and 503.",
              s.transportFailures);

  out.Counter("velkor_tasks_seen_total", "Tasks read from list pages, every status, every sighting.", s.tasksSeen);
  out.Counter("velkor_tasks_offered_total", "Tasks waiting for a taker offered to the praise modes.", s.tasksOffered);
  out.Counter("velkor_tasks_judged_total", "Tasks judged by the acceptance rules, once per matching praise mode.",
              s.tasksJudged);
  // One sample per rule, each read through RuleIndex from the refused array.
  out.Family("velkor_tasks_refused_total", "counter", "Judged tasks refused, by the rule that refused them.");
  out.Sample("velkor_tasks_refused_total", R"(rule="blacklist")",
             std::to_string(s.refused[RuleIndex(Rule::Blacklist)]));
  out.Sample("velkor_tasks_refused_total", R"(rule="daily_limit")",
             std::to_string(s.refused[RuleIndex(Rule::DailyLimit)]));
  out.Sample("velkor_tasks_refused_total", R"(rule="deposit_range")",
             std::to_string(s.refused[RuleIndex(Rule::DepositRange)]));
  out.Counter("velkor_accept_requests_total",
              "Accept requests sent, each one sent again after a throttle page included (not those of an accept "
              "cut short by a stop).",
              s.acceptRequests);
  out.Family("velkor_accept_outcomes_total", "counter",
             "Accepts by outcome: won, lost to another taker (or not requestable), or unknown (no answer that tells).");
  // The outcomes are split into three labelled samples of one family, so their sum is the total
  // number of accepts counted.
  out.Sample("velkor_accept_outcomes_total", R"(outcome="won")", std::to_string(s.won));
  out.Sample("velkor_accept_outcomes_total", R"(outcome="lost")", std::to_string(s.lost));
  out.Sample("velkor_accept_outcomes_total", R"(outcome="unknown")", std::to_string(s.unknown));
  out.Counter("velkor_history_save_failures_total",
              "Saves of the day's publisher history file (LOG/YYYYMMDD.XML) that failed.",
              s.historySaveFailures);

  // The histogram name is passed as std::string because the _bucket, _sum and _count suffixes are
  // appended to it.
  out.Histogram("velkor_list_request_duration_seconds",
                "Round trip of list-page requests answered with a page or asked to slow down (throttle page, 429, "
                "503), from sending to the end of the answer.",
                s.roundTrip);
  out.Histogram("velkor_reaction_seconds",
                "From the arrival of the list page that first showed a waiting task to the arrival of the accept's "
                "answer, for accepts whose outcome is known.",
                s.reaction);

  // Both pacing figures are written as 0 when adaptive pacing is not in use, as their help texts
  // state.
  out.Gauge("velkor_pacing_gap_seconds", "The adaptive pacing's gap between list-page requests; 0 without it.",
            SecondsText(s.pacingGap));
  out.Gauge("velkor_pacing_learned_polls_per_second",
            "The list-page rate the adaptive pacing has learned; 0 without it.", ShortestText(s.pacingLearnedRate));
  // Every Sample line ends with a line feed, so the text does too.
  return out.Take();
}

}  // namespace velkor::statistics
