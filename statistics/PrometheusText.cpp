// SPDX-License-Identifier: MIT
#include "statistics/PrometheusText.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "statistics/NumberText.h"

namespace velkor::statistics {

namespace {

class Exposition {
 public:
  void Family(std::string_view name, std::string_view type, std::string_view help) {
    m_text.append("# HELP ").append(name).append(" ").append(help).append("\n");
    m_text.append("# TYPE ").append(name).append(" ").append(type).append("\n");
  }
  void Sample(std::string_view name, std::string_view labels, const std::string& value) {
    m_text.append(name);
    if (!labels.empty()) m_text.append("{").append(labels).append("}");
    m_text.append(" ").append(value).append("\n");
  }
  void Counter(std::string_view name, std::string_view help, std::uint64_t value) {
    Family(name, "counter", help);
    Sample(name, {}, std::to_string(value));
  }
  void Summary(const std::string& name, std::string_view help, const LatencySummary& summary) {
    Family(name, "summary", help);
    const bool empty = summary.count == 0;
    Sample(name, R"(quantile="0.5")", empty ? ShortestText(NAN) : SecondsText(summary.median));
    Sample(name, R"(quantile="0.95")", empty ? ShortestText(NAN) : SecondsText(summary.p95));
    Sample(name + "_sum", {}, SecondsText(summary.sum));
    Sample(name + "_count", {}, std::to_string(summary.count));
  }
  std::string Take() { return std::move(m_text); }

 private:
  std::string m_text;
};

}  // namespace

std::string PrometheusText(const Snapshot& s) {
  Exposition out;
  out.Family("velkor_run_seconds", "gauge", "Time since the run began.");
  out.Sample("velkor_run_seconds", {}, SecondsText(s.elapsed));

  out.Counter("velkor_polls_total", "List-page requests sent.", s.polls);
  out.Family("velkor_polls_per_second", "gauge",
             "List-page requests per second over the last 10 whole seconds and over the whole run.");
  out.Sample("velkor_polls_per_second", R"(window="10s")", ShortestText(s.pollsPerSecondLast10s));
  out.Sample("velkor_polls_per_second", R"(window="run")", ShortestText(s.pollsPerSecondRun));
  out.Counter("velkor_throttle_pages_total", "Throttle pages received in answer to list-page requests.",
              s.throttlePages);
  out.Family("velkor_backoff_seconds_total", "counter", "Time spent waiting after throttle pages.");
  out.Sample("velkor_backoff_seconds_total", {}, SecondsText(s.backoff));
  out.Counter("velkor_transport_failures_total", "List-page requests that got no answer.", s.transportFailures);

  out.Counter("velkor_tasks_seen_total", "Tasks read from list pages, every status, every sighting.", s.tasksSeen);
  out.Counter("velkor_tasks_offered_total", "Tasks waiting for a taker offered to the praise modes.", s.tasksOffered);
  out.Counter("velkor_tasks_judged_total", "Tasks judged by the acceptance rules, once per matching praise mode.",
              s.tasksJudged);
  out.Family("velkor_tasks_refused_total", "counter", "Judged tasks refused, by the rule that refused them.");
  out.Sample("velkor_tasks_refused_total", R"(rule="blacklist")",
             std::to_string(s.refused[RuleIndex(Rule::Blacklist)]));
  out.Sample("velkor_tasks_refused_total", R"(rule="daily_limit")",
             std::to_string(s.refused[RuleIndex(Rule::DailyLimit)]));
  out.Sample("velkor_tasks_refused_total", R"(rule="deposit_range")",
             std::to_string(s.refused[RuleIndex(Rule::DepositRange)]));
  out.Counter("velkor_accept_requests_total", "Accept requests sent.", s.acceptRequests);
  out.Family("velkor_accept_outcomes_total", "counter", "Accepts by outcome: won, lost to another taker, or unknown.");
  out.Sample("velkor_accept_outcomes_total", R"(outcome="won")", std::to_string(s.won));
  out.Sample("velkor_accept_outcomes_total", R"(outcome="lost")", std::to_string(s.lost));
  out.Sample("velkor_accept_outcomes_total", R"(outcome="unknown")", std::to_string(s.unknown));

  out.Summary("velkor_list_request_duration_seconds", "Round trip of list-page requests that got an answer.",
              s.roundTrip);
  out.Summary("velkor_reaction_seconds",
              "From the arrival of the list page that first showed a waiting task to the accept's answer.", s.reaction);

  out.Family("velkor_pacing_gap_seconds", "gauge", "The adaptive pacing's gap between list-page requests.");
  out.Sample("velkor_pacing_gap_seconds", {}, SecondsText(s.pacingGap));
  out.Family("velkor_pacing_learned_polls_per_second", "gauge", "The list-page rate the adaptive pacing has learned.");
  out.Sample("velkor_pacing_learned_polls_per_second", {}, ShortestText(s.pacingLearnedRate));
  return out.Take();
}

}  // namespace velkor::statistics
