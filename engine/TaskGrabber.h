// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "engine/HistoryKeeper.h"
#include "engine/WorkContext.h"
#include "grabbing/AcceptTask.h"
#include "grabbing/AdaptivePacing.h"
#include "grabbing/ClaimLedger.h"
#include "grabbing/DateStamp.h"
#include "grabbing/ListPacing.h"
#include "grabbing/PacingKeeper.h"
#include "grabbing/PacingMemory.h"
#include "grabbing/ReportedRejections.h"
#include "grabbing/TaskRecord.h"
#include "platform/PlatformClient.h"

namespace velkor::engine {

// The work thread's grabbing: the scan loop over the list pages, the walk of each page,
// the judging of each task with its log lines, and the claim of a task that passes with
// everything a win or a loss brings. Reads each setting at the moment of use; the pacing is
// chosen at the start of a scan. The adaptive pacing's learned pace is kept in `pacingMemory`
// as it changes and when a scan ends, and the first adaptive scan of the process starts from it.
class TaskGrabber {
 public:
  TaskGrabber(WorkContext& context, HistoryKeeper& history, grabbing::DateSource today,
              grabbing::PacingMemory pacingMemory);

  // Polls the chosen area's checked zones until the target is reached or a stop comes.
  void ScanLoop();

  // Walks one list page (GBK) and judges each waiting task that an enabled praise mode
  // matches, once, however many modes its cell names.
  void HandleListPage(std::string_view page);

  // Applies the rules; logs the task and the rules' lines, unless an earlier page of this
  // run already showed the same task refused for the same reasons; claims it when it passes.
  void JudgeTask(const grabbing::TaskRecord& task);

  // Sends the accept request within the order's budget and acts on the answer; may raise
  // the stop flag.
  void ClaimTask(const grabbing::TaskRecord& task);

 private:
  // One list page of a zone, paced and counted; a UTF-8 zone's page comes back as GBK.
  [[nodiscard]] platform::StepAnswer FetchListPage(int shopArea, int zone, const std::stop_token& stop);
  // The passes over the zones until the target is reached or a stop comes.
  void PollUntilDone(const std::stop_token& stop);
  // Keeps what the adaptive pacing learned; says once when the file fails.
  void KeepLearnedPace();
  void LogInAgain();
  void Celebrate(const grabbing::TaskRecord& task, const std::string& line, std::chrono::milliseconds reaction);
  void Missed(const std::string& line);
  // An accept whose answer told nothing yet: unknown, or to be asked again at a later
  // sighting within the order's budget.
  void NoOutcomeYet(const grabbing::TaskRecord& task, const std::string& line, const grabbing::AcceptReply& reply);
  // A line in both logs for an order whose outcome the platform did not tell.
  void Unknown(const grabbing::TaskRecord& task, const std::string& text);

  WorkContext& m_context;
  HistoryKeeper& m_history;
  grabbing::DateSource m_today;
  std::string m_currentPage;                // CurrentPage: the last list page fetched
  grabbing::ReportedRejections m_reported;  // cleared at every start of the scan
  grabbing::ClaimLedger m_claims;           // cleared at every start of the scan
  // What the adaptive pacing learned of the platform's limit; kept across starts and logins.
  grabbing::AdaptivePacing m_learned;
  grabbing::PacingKeeper m_keeper;                     // ... and across runs of the program
  std::unique_ptr<grabbing::ListPacing> m_pacing;      // chosen at every start of the scan
  std::shared_ptr<statistics::RunStatistics> m_stats;  // this run's counters (a new set at each scan)
  statistics::Clock::TimePoint m_pageArrival{};        // when the page being walked came
};

}  // namespace velkor::engine
