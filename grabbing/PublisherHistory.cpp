// SPDX-License-Identifier: MIT
#include "PublisherHistory.h"

namespace velkor::grabbing {

struct PublisherHistory::Document {};

PublisherHistory::PublisherHistory(std::filesystem::path runDirectory, DateSource today)
    : m_runDirectory(std::move(runDirectory)), m_today(std::move(today)), m_document(std::make_unique<Document>()) {}
PublisherHistory::~PublisherHistory() = default;
void PublisherHistory::LoadPublisherHistory() {}
int PublisherHistory::PublisherRecordCount() const { return 0; }
std::string PublisherHistory::PublisherRecordName(int) const { return {}; }
bool PublisherHistory::AppendPublisherRecord(const std::string&) { return false; }
std::filesystem::path PublisherHistory::FileFor(const LocalDate& date) const {
  return m_runDirectory / "LOG" / (HistoryFileStamp(date) + ".XML");
}

}  // namespace velkor::grabbing
