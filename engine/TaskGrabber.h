// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "engine/WorkContext.h"
#include "grabbing/AdaptivePacing.h"
#include "grabbing/DateStamp.h"
#include "grabbing/ReportedRejections.h"
#include "grabbing/TaskRecord.h"
#include "http/HttpResult.h"

namespace velkor::grabbing {
class PublisherHistory;
}

namespace velkor::engine {

// The work thread's grabbing: the scan loop over the list pages, the walk of each page,
// the judging of each task with its log lines, and the claim of a task that passes with
// everything a win or a loss brings. Reads each setting at the moment of use.
class TaskGrabber {
 public:
  TaskGrabber(WorkContext& context, grabbing::PublisherHistory& history, grabbing::DateSource today);

  // Polls the chosen area's checked zones until the target is reached or a stop comes.
  void ScanLoop();

  // Walks one list page (GBK) and offers each waiting task to the enabled praise modes.
  void HandleListPage(std::string_view page);

  // Applies the rules; logs the task and the rules' lines, unless an earlier page of this
  // run already showed the same task refused for the same reasons; claims it when it passes.
  void JudgeTask(const grabbing::TaskRecord& task);

  // Sends the accept request and acts on the answer; may raise the stop flag.
  void ClaimTask(const grabbing::TaskRecord& task);

 private:
  [[nodiscard]] http::HttpResult FetchListPage(int shopArea, int zone, bool utf8, const std::stop_token& stop);
  // The adaptive pacing's fetch: the learned gap first, then the page, then what it taught.
  [[nodiscard]] http::HttpResult FetchPaced(int shopArea, int zone, bool utf8, const std::stop_token& stop);
  void FixedDelay(const std::stop_token& stop);
  // A wait after a throttle page, counted as time spent backing off.
  void CountedWait(const std::function<void()>& wait);
  void LogInAgain();
  void Celebrate(const grabbing::TaskRecord& task, const std::string& line, std::chrono::milliseconds reaction);

  WorkContext& m_context;
  grabbing::PublisherHistory& m_history;
  grabbing::DateSource m_today;
  std::string m_currentPage;                // CurrentPage: the last list page fetched
  std::minstd_rand m_random;                // the "N others" of a missed task, seeded per page
  grabbing::ReportedRejections m_reported;  // cleared at every start of the scan
  // What the adaptive pacing learned of the platform's limit; kept across starts and logins.
  grabbing::AdaptivePacing m_pacing;
  std::shared_ptr<statistics::RunStatistics> m_stats;  // this run's counters (a new set at each scan)
  statistics::Clock::TimePoint m_pageArrival{};        // when the page being walked came
};

}  // namespace velkor::engine
