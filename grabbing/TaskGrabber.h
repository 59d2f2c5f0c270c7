// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "grabbing/DateStamp.h"
#include "grabbing/TaskRecord.h"
#include "platform/WorkContext.h"

namespace velkor::grabbing {

class PublisherHistory;

// The work thread's grabbing: the scan loop over the list pages, the walk of each page,
// the acceptance rules and the accept request with its outcomes. Reads every setting
// live from the window at the moment of use; the grabbed count lives as long as this.
class TaskGrabber {
 public:
  TaskGrabber(platform::WorkContext& context, PublisherHistory& history, std::filesystem::path runDirectory,
              DateSource today);

  // Polls the chosen area's checked zones until the grabbed count's text equals the
  // target's or the stop flag is raised.
  void ScanLoop();

  // Walks one list page (GBK) and offers each waiting task to the enabled praise modes.
  void HandleListPage(std::string_view page);

  // Logs the task, applies blacklist, daily limit and deposit range; accepts when it passes.
  void JudgeTask(const TaskRecord& task);

  // Claims the task and handles the outcome; may raise the stop flag.
  void AcceptTask(const TaskRecord& task);

  [[nodiscard]] int grabbedCount() const { return m_grabbed.load(); }

 private:
  [[nodiscard]] std::string FetchListPage(int shopArea, int zone, bool utf8);

  platform::WorkContext& m_context;
  PublisherHistory& m_history;
  std::filesystem::path m_runDirectory;
  DateSource m_today;
  std::string m_currentPage;  // CurrentPage: the last list page fetched
  std::minstd_rand m_random;  // the "N others" of a missed task, seeded per page
  std::atomic<int> m_grabbed{0};
};

}  // namespace velkor::grabbing
