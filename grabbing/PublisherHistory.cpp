// SPDX-License-Identifier: MIT
#include "PublisherHistory.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "grabbing/HistoryXml.h"
#include "settings/AtomicFile.h"
#include "text/SystemErrorText.h"

namespace velkor::grabbing {

namespace fs = std::filesystem;

struct PublisherHistory::Document {
  HistoryElement root;
};

namespace {

HistoryElement NewDocument() {
  HistoryElement root{"list", {}, {}};
  root.children.push_back(HistoryElement{"config", {}, {}});
  return root;
}

// The local time of day as hhmmss, for the name under which a broken file is kept.
std::string TimeOfDayStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d%02d%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return buffer;
}

// Renames file to <file>.bad-<hhmmss> (with -1, -2 ... when that name is taken), never
// replacing anything. Returns the new name, or the errno that stopped it.
struct SetAsideResult {
  fs::path keptAs;
  int errorCode = 0;
};
SetAsideResult SetAside(const fs::path& file) {
  const std::string stamp = TimeOfDayStamp();
  for (int n = 0; n < 100; ++n) {
    fs::path keptAs = file;
    keptAs += ".bad-" + stamp + (n == 0 ? std::string() : "-" + std::to_string(n));
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, keptAs.c_str(), RENAME_NOREPLACE) == 0) return {keptAs, 0};
    if (errno == EEXIST) continue;
    if (errno != EINVAL) return {{}, errno};
    // A file system without RENAME_NOREPLACE: look first, then rename.
    std::error_code ignored;
    if (fs::exists(keptAs, ignored)) continue;
    if (std::rename(file.c_str(), keptAs.c_str()) == 0) return {keptAs, 0};
    return {{}, errno};
  }
  return {{}, EEXIST};
}

}  // namespace

PublisherHistory::PublisherHistory(std::filesystem::path runDirectory, DateSource today)
    : m_runDirectory(std::move(runDirectory)),
      m_today(std::move(today)),
      m_document(std::make_unique<Document>(Document{NewDocument()})) {}

PublisherHistory::~PublisherHistory() = default;

HistoryLoadReport PublisherHistory::Load() {
  HistoryLoadReport report;
  report.file = FileFor(m_today());
  m_stuckFile.clear();
  m_unsaved = false;
  std::optional<HistoryElement> loaded;
  std::string unreadable;
  if (const settings::ReadResult file = settings::ReadWholeFile(report.file); !file.ok) {
    unreadable = file.error;
  } else if (!file.bytes.empty()) {  // an empty file holds nothing to keep
    loaded = ParseHistoryXml(file.bytes);
    if (!loaded) unreadable = "内容不是完整的 XML，可能被截断或改坏了";
  }
  m_document->root = loaded ? std::move(*loaded) : NewDocument();
  if (unreadable.empty()) return report;

  // Never overwritten: the records in it may still be read by hand.
  const SetAsideResult aside = SetAside(report.file);
  report.reason = std::move(unreadable);
  if (aside.errorCode == 0) {
    report.setAside = true;
    report.keptAs = aside.keptAs;
  } else {
    report.stuck = true;
    report.reason += "；也无法改名保留：" + text::SystemErrorText(aside.errorCode);
    m_stuckFile = report.file;
  }
  return report;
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

HistorySaveReport PublisherHistory::Record(const std::string& publisher) {
  auto& root = m_document->root;
  // A loaded file whose root holds nothing gets its container, so the record is kept.
  if (root.children.empty()) root.children.push_back(HistoryElement{"config", {}, {}});
  HistoryElement record{"miss", {}, {}};
  record.children.push_back(HistoryElement{"name", publisher, {}});
  root.children.front().children.push_back(std::move(record));
  return Save();
}

HistorySaveReport PublisherHistory::SaveAgain() {
  if (!m_unsaved) return HistorySaveReport{true, FileFor(m_today()), {}};
  return Save();
}

HistorySaveReport PublisherHistory::Save() {
  HistorySaveReport report;
  report.file = FileFor(m_today());
  m_unsaved = true;
  // Today's unreadable file that could not be renamed at the load: renamed now, or kept.
  if (!m_stuckFile.empty() && report.file == m_stuckFile) {
    std::error_code error;
    if (fs::exists(m_stuckFile, error)) {
      if (const SetAsideResult aside = SetAside(m_stuckFile); aside.errorCode != 0) {
        report.reason = "今天的记录文件 " + m_stuckFile.string() + " 无法读取，也无法改名保留（" +
                        text::SystemErrorText(aside.errorCode) + "），为免覆盖它，没有保存";
        return report;
      }
    }
    m_stuckFile.clear();
  }
  // LOG is made when missing: without it every record of the day would be lost.
  std::error_code error;
  fs::create_directories(report.file.parent_path(), error);
  if (error) {
    report.reason = "无法创建目录 " + report.file.parent_path().string() + "：" + text::SystemErrorText(error.value());
    return report;
  }
  // Saved on the work thread right after a win, while the next task may be waiting: no
  // wait for the disk here.
  const settings::FileResult written =
      settings::ReplaceFileAtomically(report.file, WriteHistoryXml(m_document->root), settings::Durability::Unsynced);
  if (!written) {
    report.reason = written.error;
    return report;
  }
  m_unsaved = false;
  report.ok = true;
  return report;
}

std::filesystem::path PublisherHistory::FileFor(const LocalDate& date) const {
  return m_runDirectory / "LOG" / (HistoryFileStamp(date) + ".XML");
}

}  // namespace velkor::grabbing
