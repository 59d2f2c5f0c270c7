// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "grabbing/DateStamp.h"

namespace velkor::grabbing {

// What loading today's file found. A file that cannot be read is never overwritten: it is
// renamed to <name>.bad-<hhmmss> beside itself, and the day starts with an empty document.
struct [[nodiscard]] HistoryLoadReport {
  std::filesystem::path file;    // today's file
  bool setAside = false;         // it could not be read and was renamed to keptAs
  std::filesystem::path keptAs;  // empty unless setAside
  bool stuck = false;            // it could not be read, nor renamed: saves leave it alone
  std::string reason;            // why it could not be read (and renamed), Chinese, UTF-8
};

// What saving the document did. On failure the records stay in memory and the next save
// (the next acceptance, or SaveAgain) writes them all.
struct [[nodiscard]] HistorySaveReport {
  bool ok = false;
  std::filesystem::path file;
  std::string reason;  // why the save failed, Chinese, UTF-8; empty when ok

  explicit operator bool() const { return ok; }
};

// Today's record of whose tasks were accepted: an XML document kept in memory for the
// whole run and rewritten to LOG/<YYYYMMDD>.XML of the run directory after every
// accepted task. Used by one thread at a time (the work thread once work runs).
class PublisherHistory {
 public:
  explicit PublisherHistory(std::filesystem::path runDirectory, DateSource today = TodayFromLocalClock);
  ~PublisherHistory();
  PublisherHistory(const PublisherHistory&) = delete;
  PublisherHistory& operator=(const PublisherHistory&) = delete;

  // Loads today's file; a missing or unreadable file gives a new empty document. Writes
  // nothing but the renaming of a file that cannot be read; says what it found.
  HistoryLoadReport Load();

  // How many of today's records name this publisher (the whole name, byte for byte).
  [[nodiscard]] int AcceptedFrom(std::string_view publisher) const;

  // Adds a record of the publisher and saves the whole document to the file of the
  // current day. The record counts in memory whether or not the save succeeded.
  HistorySaveReport Record(const std::string& publisher);

  // Whether records are in memory that the last save could not write.
  [[nodiscard]] bool HasUnsavedRecords() const { return m_unsaved; }

  // Saves the whole document again when the last save failed; ok when nothing is owed.
  HistorySaveReport SaveAgain();

  // The file of the given day.
  [[nodiscard]] std::filesystem::path FileFor(const LocalDate& date) const;

 private:
  struct Document;
  std::filesystem::path m_runDirectory;
  DateSource m_today;
  std::unique_ptr<Document> m_document;
  bool m_unsaved = false;
  std::filesystem::path m_stuckFile;  // an unreadable file that could not be renamed

  HistorySaveReport Save();
};

}  // namespace velkor::grabbing
