// SPDX-License-Identifier: MIT
#include "PublisherHistory.h"

#include <system_error>

#include "grabbing/HistoryXml.h"
#include "settings/AtomicFile.h"

namespace velkor::grabbing {

struct PublisherHistory::Document {
  HistoryElement root;
};

namespace {

HistoryElement NewDocument() {
  HistoryElement root{"list", {}, {}};
  root.children.push_back(HistoryElement{"config", {}, {}});
  return root;
}

}  // namespace

PublisherHistory::PublisherHistory(std::filesystem::path runDirectory, DateSource today)
    : m_runDirectory(std::move(runDirectory)),
      m_today(std::move(today)),
      m_document(std::make_unique<Document>(Document{NewDocument()})) {}

PublisherHistory::~PublisherHistory() = default;

void PublisherHistory::LoadPublisherHistory() {
  std::optional<HistoryElement> loaded;
  if (const auto file = settings::ReadWholeFile(FileFor(m_today())); file.ok && !file.missing) {
    loaded = ParseHistoryXml(file.bytes);
  }
  m_document->root = loaded ? std::move(*loaded) : NewDocument();
}

int PublisherHistory::AcceptedFrom(std::string_view publisher) const {
  const auto& root = m_document->root;
  if (root.children.empty()) return 0;
  int count = 0;
  for (const HistoryElement& record : root.children.front().children) {
    const std::string_view name = record.children.empty() ? std::string_view() : record.children.front().text;
    if (name == publisher) ++count;
  }
  return count;
}

bool PublisherHistory::Record(const std::string& publisher) {
  auto& root = m_document->root;
  // A loaded file whose root holds nothing gets its container, so the record is kept.
  if (root.children.empty()) root.children.push_back(HistoryElement{"config", {}, {}});
  HistoryElement record{"miss", {}, {}};
  record.children.push_back(HistoryElement{"name", publisher, {}});
  root.children.front().children.push_back(std::move(record));
  // LOG is made when missing: without it every record of the day would be lost.
  const auto file = FileFor(m_today());
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  // Saved on the work thread right after a win, while the next task may be waiting: no
  // wait for the disk here.
  return settings::ReplaceFileAtomically(file, WriteHistoryXml(root), settings::Durability::Unsynced).ok;
}

std::filesystem::path PublisherHistory::FileFor(const LocalDate& date) const {
  return m_runDirectory / "LOG" / (HistoryFileStamp(date) + ".XML");
}

}  // namespace velkor::grabbing
