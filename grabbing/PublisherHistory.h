// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "grabbing/DateStamp.h"

namespace velkor::grabbing {

// Today's record of whose tasks were accepted: an XML document kept in memory for the
// whole run and rewritten to LOG/<YYYYMMDD>.XML of the run directory after every
// accepted task. Used by one thread at a time (the work thread once work runs).
class PublisherHistory {
 public:
  explicit PublisherHistory(std::filesystem::path runDirectory, DateSource today = TodayFromLocalClock);
  ~PublisherHistory();
  PublisherHistory(const PublisherHistory&) = delete;
  PublisherHistory& operator=(const PublisherHistory&) = delete;

  // Loads today's file; a missing or unreadable file gives a new empty document.
  // Writes nothing.
  void LoadPublisherHistory();

  // How many of today's records name this publisher (the whole name, byte for byte).
  [[nodiscard]] int AcceptedFrom(std::string_view publisher) const;

  // Adds a record of the publisher and saves the whole document to the file of the
  // current day. Returns whether the save succeeded; the record counts in memory either way.
  bool Record(const std::string& publisher);

  // The file of the given day.
  [[nodiscard]] std::filesystem::path FileFor(const LocalDate& date) const;

 private:
  struct Document;
  std::filesystem::path m_runDirectory;
  DateSource m_today;
  std::unique_ptr<Document> m_document;
};

}  // namespace velkor::grabbing
