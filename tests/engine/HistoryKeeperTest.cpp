// SPDX-License-Identifier: MIT
// No win left unsaved: a record whose save failed is saved again at the next win, after the
// retry time and at the end of the work; a spell of failures is said once, its end once, and
// what stays unsaved at the end in one red line naming the records and the file.
#include "engine/HistoryKeeper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/RecordingEvents.h"
#include "support/TempDir.h"
#include "text/Encoding.h"

namespace velkor::engine {
namespace {

using namespace std::chrono_literals;
using velkor::testing::RecordingEvents;
using Kind = RecordingEvents::Kind;
namespace fs = std::filesystem;

std::string G(const std::string& utf8) { return text::Utf8ToGbk(utf8); }

class HistoryKeeperTest : public ::testing::Test {
 protected:
  HistoryKeeperTest() : m_history(m_dir.path(), [this] { return m_today; }), m_keeper(m_history, m_events, 50ms) {
    m_keeper.Load();
  }

  // LOG as a file: the directory cannot be made, so every save fails, as on a full disk.
  void BreakTheDisk() { std::ofstream(m_dir.path() / "LOG") << "x"; }
  void MendTheDisk() { fs::remove(m_dir.path() / "LOG"); }
  fs::path FileOf(grabbing::LocalDate day) const { return m_history.FileFor(day); }

  velkor::testing::TempDir m_dir;
  grabbing::LocalDate m_today{2010, 6, 21};
  RecordingEvents m_events;
  grabbing::PublisherHistory m_history;
  HistoryKeeper m_keeper;
};

TEST_F(HistoryKeeperTest, AFailingSpellIsSaidOnceAndItsEndOnce) {
  BreakTheDisk();
  for (const char* publisher : {"a", "b", "c"}) m_keeper.Record(publisher);
  const auto problems = m_events.CallsOf(Kind::Problem);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].text.rfind(G("发布人记录保存失败："), 0), 0u);
  EXPECT_EQ(m_keeper.UnsavedRecords(), 3);

  // Not before the retry time; then every owed record is written.
  MendTheDisk();
  m_keeper.RetryWhenDue();
  EXPECT_EQ(m_keeper.UnsavedRecords(), 3);
  std::this_thread::sleep_for(60ms);
  m_keeper.RetryWhenDue();
  EXPECT_EQ(m_keeper.UnsavedRecords(), 0);
  const auto logs = m_events.CallsOf(Kind::Log);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].text, G("发布人记录已补存到 " + FileOf(m_today).string() + "。\r\n"));
  EXPECT_EQ(logs[0].colour, Colour::Notice);
  m_keeper.SaveAtEnd();
  EXPECT_EQ(m_events.Calls().size(), 2u);  // nothing owed: nothing more to say
}

TEST_F(HistoryKeeperTest, TheEndOfTheWorkTriesOnceMoreAndNamesWhatStaysUnsaved) {
  BreakTheDisk();
  m_keeper.Record("a");
  m_keeper.Record("b");
  m_keeper.SaveAtEnd();
  const auto problems = m_events.CallsOf(Kind::Problem);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[1].text.rfind(G("工作结束时仍有 2 条发布人记录未能保存到 " + FileOf(m_today).string() + "：无法创建目录 "), 0),
            0u)
      << text::GbkToUtf8(problems[1].text);
  // The end of a later work writes them once the disk takes them.
  MendTheDisk();
  m_keeper.SaveAtEnd();
  EXPECT_EQ(m_keeper.UnsavedRecords(), 0);
  EXPECT_TRUE(fs::exists(FileOf(m_today)));
}

TEST_F(HistoryKeeperTest, AWinAfterThePlatformsMidnightCountsForTheNewDayAlone) {
  m_keeper.Record("a");
  m_today = {2010, 6, 22};
  m_keeper.Record("a");
  EXPECT_EQ(m_keeper.history().AcceptedFrom("a"), 1);
  EXPECT_TRUE(fs::exists(FileOf({2010, 6, 21})));
  EXPECT_TRUE(fs::exists(FileOf({2010, 6, 22})));
  EXPECT_TRUE(m_events.Calls().empty());
}

}  // namespace
}  // namespace velkor::engine
