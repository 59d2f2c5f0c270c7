// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grabbing/DateStamp.h"

namespace velkor::grabbing {

// What loading a day's file found. A file that cannot be read is never overwritten: it is
// renamed to <name>.bad-<hhmmss> beside itself, and the day starts with an empty document.
struct [[nodiscard]] HistoryLoadReport {
  std::filesystem::path file;    // the day's file
  bool setAside = false;         // it could not be read and was renamed to keptAs
  std::filesystem::path keptAs;  // empty unless setAside
  bool stuck = false;            // it could not be read, nor renamed: saves leave it alone
  std::string reason;            // why it could not be read (and renamed), Chinese, UTF-8
};

// What saving did. On failure the records stay in memory and a later save (the next
// acceptance, or SaveOwed) writes them all.
struct [[nodiscard]] HistorySaveReport {
  bool ok = false;
  std::filesystem::path file;
  std::string reason;      // why the save failed, Chinese, UTF-8; empty when ok
  int unsavedRecords = 0;  // records still not written, of every day, after this save

  explicit operator bool() const { return ok; }
};

// Whose tasks were accepted on the platform's current day: an XML document kept in memory
// and rewritten to LOG/<YYYYMMDD>.XML of the run directory after every accepted task. The
// day is the platform's (the date source); when it turns, the next day's document takes
// over and the records of the day before count no longer, while those of them that could
// not be written yet are still saved into their own day's file. Used by one thread at a
// time (the work thread once work runs).
class PublisherHistory {
 public:
  explicit PublisherHistory(std::filesystem::path runDirectory, DateSource today = TodayFromLocalClock);
  ~PublisherHistory();
  PublisherHistory(const PublisherHistory&) = delete;
  PublisherHistory& operator=(const PublisherHistory&) = delete;

  // Loads the file of today (the date source's day); a missing or unreadable file gives a
  // new empty document. Writes nothing but the renaming of a file that cannot be read.
  HistoryLoadReport Load();

  // Loads the new day's file when the date source has passed into another day since the
  // document in memory was loaded; nothing when the day is the same.
  [[nodiscard]] std::optional<HistoryLoadReport> FollowTheDay();

  // How many of the current day's records name this publisher (the whole name, byte for byte).
  [[nodiscard]] int AcceptedFrom(std::string_view publisher) const;

  // Adds a record of the publisher to the current day and saves what is owed. The record
  // counts in memory whether or not the save succeeded.
  HistorySaveReport Record(const std::string& publisher);

  // Records in memory that no save has written yet, of every day.
  [[nodiscard]] int UnsavedRecords() const;

  // Saves every day whose records are not all written; ok (with the current day's file) when
  // nothing is owed.
  HistorySaveReport SaveOwed();

  // The file of the given day.
  [[nodiscard]] std::filesystem::path FileFor(const LocalDate& date) const;

 private:
  struct Day;
  HistorySaveReport Save(Day& day);

  std::filesystem::path m_runDirectory;
  DateSource m_today;
  std::unique_ptr<Day> m_current;
  std::vector<std::unique_ptr<Day>> m_earlier;  // past days whose records could not all be written
};

}  // namespace velkor::grabbing
