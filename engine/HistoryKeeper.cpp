// SPDX-License-Identifier: MIT
#include "HistoryKeeper.h"

#include "grabbing/HistoryLogLines.h"
#include "system/PathText.h"
#include "text/Encoding.h"

namespace velkor::engine {

// statistics may be null; Saved checks it before each use.
HistoryKeeper::HistoryKeeper(grabbing::PublisherHistory& history, EngineEvents& events,
                             std::chrono::milliseconds retryEvery, StatisticsSlot* statistics)
    : m_history(history), m_events(events), m_retryEvery(retryEvery), m_statistics(statistics) {}

void HistoryKeeper::Load() {
  // An unreadable file is kept aside, never overwritten; the user is told where.
  const std::string line = grabbing::HistoryLoadLogLine(m_history.Load());
  // An empty line means the load has nothing to tell, so nothing is reported.
  if (!line.empty()) m_events.ReportProblem(line);
}

void HistoryKeeper::FollowTheDay() {
  // The history returns a report only as an optional; when one comes, its load outcome is told the
  // same way as in Load.
  if (const auto report = m_history.FollowTheDay()) {
    const std::string line = grabbing::HistoryLoadLogLine(*report);
    if (!line.empty()) m_events.ReportProblem(line);
  }
}

void HistoryKeeper::Record(const std::string& publisher) {
  // The day is followed before recording, so a win just after the platform's midnight goes into
  // the new day's document.
  FollowTheDay();
  Saved(m_history.Record(publisher));
}

void HistoryKeeper::RetryWhenDue() {
  // m_nextTry holds the clock's epoch until a save first fails, so an owed save before any failure
  // is tried at once.
  if (m_history.UnsavedRecords() == 0 || Clock::now() < m_nextTry) return;
  Saved(m_history.SaveOwed());
}

void HistoryKeeper::SaveAtEnd() {
  if (m_history.UnsavedRecords() == 0) return;
  const grabbing::HistorySaveReport report = m_history.SaveOwed();
  Saved(report);
  // Only a failure that survives this last try gets the closing line; Saved has already handled
  // the spell's report and the failure count.
  if (report.ok) return;
  m_events.ReportProblem(text::Utf8ToGbk("工作结束时仍有 " + std::to_string(report.unsavedRecords) +
                                         " 条发布人记录未能保存到 " + system::PathToUtf8(report.file) + "：" +
                                         report.reason + "\r\n"));
}

// m_failing keeps a failing spell to one report: the first failure reports it, later ones only
// move the retry time and count, and the first success afterwards says the records were written.
void HistoryKeeper::Saved(const grabbing::HistorySaveReport& report) {
  if (report.ok) {
    if (m_failing) {
      m_failing = false;
      m_events.AppendLog(text::Utf8ToGbk("发布人记录已补存到 " + system::PathToUtf8(report.file) + "。\r\n"),
                         Colour::Notice);
    }
    return;
  }
  m_nextTry = Clock::now() + m_retryEvery;
  if (m_statistics != nullptr) {
    if (const auto run = m_statistics->Current()) run->RecordHistorySaveFailure();
  }
  if (m_failing) return;
  m_failing = true;
  m_events.ReportProblem(grabbing::HistorySaveLogLine(report));
}

}  // namespace velkor::engine
