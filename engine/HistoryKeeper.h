// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>

#include "engine/EngineEvents.h"
#include "engine/StatisticsSlot.h"
#include "grabbing/PublisherHistory.h"

namespace velkor::engine {

// Keeps the publisher history for the work and tells the user what became of its files: a
// won task's record is saved at once; a record that could not be written is saved again at
// the next win, every 30 s while any is owed, and at the end of the work. A spell of failed
// saves is said once when it begins and once when everything is written; what is still owed
// when the work ends is said in one red line that names the records and the file. The day is
// the platform's: the first use after its midnight takes the new day's document.
class HistoryKeeper {
 public:
  // Failed saves are counted in the run's statistics of `statistics`, when given.
  HistoryKeeper(grabbing::PublisherHistory& history, EngineEvents& events,
                std::chrono::milliseconds retryEvery = std::chrono::seconds(30), StatisticsSlot* statistics = nullptr);

  // Loads the day's file at start-up; an unreadable one is kept aside and said so.
  void Load();
  // Takes the new day's document when the platform's day has turned.
  void FollowTheDay();
  // After a won task, on the work thread.
  void Record(const std::string& publisher);
  // Saves again what is owed once the retry time has come; cheap when nothing is owed.
  void RetryWhenDue();
  // The end of the work: one more try, and the line for what stays unsaved.
  void SaveAtEnd();

  [[nodiscard]] const grabbing::PublisherHistory& history() const { return m_history; }
  [[nodiscard]] int UnsavedRecords() const { return m_history.UnsavedRecords(); }

 private:
  using Clock = std::chrono::steady_clock;
  void Saved(const grabbing::HistorySaveReport& report);

  grabbing::PublisherHistory& m_history;
  EngineEvents& m_events;
  std::chrono::milliseconds m_retryEvery;
  StatisticsSlot* m_statistics;
  bool m_failing = false;
  Clock::time_point m_nextTry{};
};

}  // namespace velkor::engine
