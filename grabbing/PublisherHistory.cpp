// SPDX-License-Identifier: MIT
#include "PublisherHistory.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "grabbing/HistoryXml.h"
#include "settings/AtomicFile.h"
#include "system/Files.h"
#include "system/LocalTime.h"
#include "system/PathText.h"
#include "text/SystemErrorText.h"

namespace velkor::grabbing {

namespace fs = std::filesystem;

struct PublisherHistory::Day {
  LocalDate date;
  HistoryElement root;
  int unsaved = 0;                    // records added since the last save that succeeded
  std::filesystem::path stuckFile;    // its unreadable file that could not be renamed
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
  const std::tm local = system::LocalCalendarTime(now).calendar;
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
    const int error = system::RenameNoReplace(file, keptAs);
    if (error == 0) return {keptAs, 0};
    if (error != EEXIST) return {{}, error};
  }
  return {{}, EEXIST};
}

}  // namespace

PublisherHistory::PublisherHistory(std::filesystem::path runDirectory, DateSource today)
    : m_runDirectory(std::move(runDirectory)),
      m_today(std::move(today)),
      m_current(std::make_unique<Day>(Day{m_today(), NewDocument(), 0, {}})) {}

PublisherHistory::~PublisherHistory() = default;

HistoryLoadReport PublisherHistory::Load() {
  const LocalDate today = m_today();
  HistoryLoadReport report;
  report.file = FileFor(today);
  if (m_current->unsaved > 0) {
    // Records in memory that no save could write: the file is older than they are.
    if (m_current->date == today) return report;
    m_earlier.push_back(std::move(m_current));
  }
  m_current = std::make_unique<Day>(Day{today, NewDocument(), 0, {}});
  std::optional<HistoryElement> loaded;
  std::string unreadable;
  if (const settings::ReadResult file = settings::ReadWholeFile(report.file); !file.ok) {
    unreadable = file.error;
  } else if (!file.bytes.empty()) {  // an empty file holds nothing to keep
    loaded = ParseHistoryXml(file.bytes);
    if (!loaded) unreadable = "内容不是完整的 XML，可能被截断或改坏了";
  }
  if (loaded) m_current->root = std::move(*loaded);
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
    m_current->stuckFile = report.file;
  }
  return report;
}

std::optional<HistoryLoadReport> PublisherHistory::FollowTheDay() {
  if (m_today() == m_current->date) return std::nullopt;
  return Load();
}

int PublisherHistory::AcceptedFrom(std::string_view publisher) const {
  const auto& root = m_current->root;
  if (root.children.empty()) return 0;
  int count = 0;
  for (const HistoryElement& record : root.children.front().children) {
    const std::string_view name = record.children.empty() ? std::string_view() : record.children.front().text;
    if (name == publisher) ++count;
  }
  return count;
}

HistorySaveReport PublisherHistory::Record(const std::string& publisher) {
  auto& root = m_current->root;
  // A loaded file whose root holds nothing gets its container, so the record is kept.
  if (root.children.empty()) root.children.push_back(HistoryElement{"config", {}, {}});
  HistoryElement record{"miss", {}, {}};
  record.children.push_back(HistoryElement{"name", publisher, {}});
  root.children.front().children.push_back(std::move(record));
  ++m_current->unsaved;
  return SaveOwed();
}

int PublisherHistory::UnsavedRecords() const {
  int count = m_current->unsaved;
  for (const auto& day : m_earlier) count += day->unsaved;
  return count;
}

HistorySaveReport PublisherHistory::SaveOwed() {
  HistorySaveReport report{true, FileFor(m_current->date), {}, 0};
  // The earlier days first, in their order; each kept until its file is written.
  for (auto day = m_earlier.begin(); day != m_earlier.end();) {
    HistorySaveReport saved = Save(**day);
    if (saved.ok) {
      day = m_earlier.erase(day);
      continue;
    }
    if (report.ok) report = std::move(saved);
    ++day;
  }
  if (m_current->unsaved > 0) {
    HistorySaveReport saved = Save(*m_current);
    if (report.ok) report = std::move(saved);
  }
  report.unsavedRecords = UnsavedRecords();
  return report;
}

HistorySaveReport PublisherHistory::Save(Day& day) {
  HistorySaveReport report;
  report.file = FileFor(day.date);
  // The day's unreadable file that could not be renamed at the load: renamed now, or kept.
  if (!day.stuckFile.empty()) {
    std::error_code error;
    if (fs::exists(day.stuckFile, error)) {
      if (const SetAsideResult aside = SetAside(day.stuckFile); aside.errorCode != 0) {
        report.reason = "今天的记录文件 " + system::PathToUtf8(day.stuckFile) + " 无法读取，也无法改名保留（" +
                        text::SystemErrorText(aside.errorCode) + "），为免覆盖它，没有保存";
        return report;
      }
    }
    day.stuckFile.clear();
  }
  // LOG is made when missing: without it every record of the day would be lost.
  std::error_code error;
  fs::create_directories(report.file.parent_path(), error);
  if (error) {
    report.reason =
        "无法创建目录 " + system::PathToUtf8(report.file.parent_path()) + "：" + text::SystemErrorText(error.value());
    return report;
  }
  // Saved on the work thread right after a win, while the next task may be waiting: no
  // wait for the disk here.
  const settings::FileResult written =
      settings::ReplaceFileAtomically(report.file, WriteHistoryXml(day.root), settings::Durability::Unsynced);
  if (!written) {
    report.reason = written.error;
    return report;
  }
  day.unsaved = 0;
  report.ok = true;
  return report;
}

std::filesystem::path PublisherHistory::FileFor(const LocalDate& date) const {
  return m_runDirectory / "LOG" / (HistoryFileStamp(date) + ".XML");
}

}  // namespace velkor::grabbing
