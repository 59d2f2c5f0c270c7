// SPDX-License-Identifier: MIT
#include "grabbing/PublisherHistory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "settings/AtomicFile.h"
#include "support/TempDir.h"
#include "text/Encoding.h"

namespace velkor::grabbing {
namespace {

namespace fs = std::filesystem;

class PublisherHistoryTest : public ::testing::Test {
 protected:
  PublisherHistory MakeHistory() {
    return PublisherHistory(m_dir.path(), [this] { return m_today; });
  }
  fs::path FileOf(LocalDate d) const { return m_dir.path() / "LOG" / (HistoryFileStamp(d) + ".XML"); }
  std::string Read(const fs::path& p) const {
    const auto file = settings::ReadWholeFile(p);
    return file.ok && !file.missing ? file.bytes : "<missing>";
  }
  void Write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }

  testing::TempDir m_dir;
  LocalDate m_today{2010, 6, 21};
};

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"gb2312\"?>";

TEST_F(PublisherHistoryTest, TwoAcceptancesAreWrittenByteForByte) {
  auto history = MakeHistory();
  (void)history.Load();
  EXPECT_EQ(history.AcceptedFrom("A"), 0);
  // The directory LOG does not exist yet: it is created rather than losing the record.
  ASSERT_TRUE(history.Record("A"));
  ASSERT_TRUE(history.Record("B"));
  EXPECT_EQ(kDeclaration.size(), 39u);
  const std::string expected = kDeclaration +
                               "\r\n<list>"
                               "\r\n\t<config>"
                               "\r\n\t\t<miss>\r\n\t\t\t<name>A</name>\r\n\t\t</miss>"
                               "\r\n\t\t<miss>\r\n\t\t\t<name>B</name>\r\n\t\t</miss>"
                               "\r\n\t</config>"
                               "\r\n</list>";
  EXPECT_EQ(Read(FileOf(m_today)), expected);
  EXPECT_EQ(history.AcceptedFrom("A"), 1);
  EXPECT_EQ(history.AcceptedFrom("B"), 1);
  EXPECT_EQ(history.AcceptedFrom(""), 0);
}

TEST_F(PublisherHistoryTest, EscapesRoundTripAndQuotIsLeftAsItIs) {
  const std::string zhang = text::Utf8ToGbk("张三");
  {
    auto history = MakeHistory();
    (void)history.Load();
    ASSERT_TRUE(history.Record("A&B<1>"));
    ASSERT_TRUE(history.Record("say \"hi\" it's"));
    ASSERT_TRUE(history.Record(zhang));
    const std::string file = Read(FileOf(m_today));
    EXPECT_NE(file.find("<name>A&amp;B&lt;1&gt;</name>"), std::string::npos);
    EXPECT_NE(file.find("<name>say &quote;hi&quote; it&apos;s</name>"), std::string::npos);
    EXPECT_NE(file.find("<name>" + zhang + "</name>"), std::string::npos);
  }
  auto reloaded = MakeHistory();
  (void)reloaded.Load();
  EXPECT_EQ(reloaded.AcceptedFrom("A&B<1>"), 1);
  EXPECT_EQ(reloaded.AcceptedFrom("say \"hi\" it's"), 1);
  EXPECT_EQ(reloaded.AcceptedFrom(zhang), 1);

  // A name stored by another tool with the standard &quot; keeps those six characters.
  Write(FileOf(m_today), kDeclaration + "<list><config><miss><name>x&quot;y&lt;</name></miss></config></list>");
  (void)reloaded.Load();
  EXPECT_EQ(reloaded.AcceptedFrom("x&quot;y<"), 1);
}

TEST_F(PublisherHistoryTest, ReadsOtherDocumentsByPosition) {
  // Other element names, attributes, comments and blank lines: the container is the root's
  // first child and a record's name is the text of its first child, whatever they are called.
  Write(FileOf(m_today),
        "<?xml version=\"1.0\"?>\n<!-- kept by hand -->\n<root a=\"1\">\n  <box>\n"
        "    <rec><who>alice</who><when>1</when></rec>\n    <rec/>\n    <rec><who/></rec>\n  </box>\n"
        "  <other>ignored</other>\n</root>\n");
  auto history = MakeHistory();
  (void)history.Load();
  EXPECT_EQ(history.AcceptedFrom("alice"), 1);
  EXPECT_EQ(history.AcceptedFrom(""), 2);  // the two records without a name
  // The next acceptance goes into that same container and the whole document is rewritten.
  ASSERT_TRUE(history.Record("bob"));
  EXPECT_EQ(history.AcceptedFrom("bob"), 1);
  const std::string file = Read(FileOf(m_today));
  EXPECT_EQ(file.rfind(kDeclaration + "\r\n<root>\r\n\t<box>", 0), 0u);
  EXPECT_NE(file.find("\r\n\t\t<rec/>"), std::string::npos);
  EXPECT_NE(file.find("\r\n\t<other>ignored</other>\r\n</root>"), std::string::npos);
}

TEST_F(PublisherHistoryTest, HostileFilesGiveANewDocument) {
  const std::string cases[] = {
      "this is not xml",
      kDeclaration + "<list><config><miss><name>A</name></miss>",  // cut short
      kDeclaration + "<list><config></list></config>",             // crossed tags
      std::string("\0\x01\xFF<\xD5", 5),                           // binary
      "",
      kDeclaration + std::string(5000, '<'),
  };
  for (const std::string& bytes : cases) {
    Write(FileOf(m_today), bytes);
    auto history = MakeHistory();
    (void)history.Load();
    EXPECT_EQ(history.AcceptedFrom("A"), 0);
    // The first save of the day replaces the broken file.
    ASSERT_TRUE(history.Record("A"));
    EXPECT_EQ(Read(FileOf(m_today)).rfind(kDeclaration + "\r\n<list>\r\n\t<config>\r\n\t\t<miss>", 0), 0u);
  }
}

TEST_F(PublisherHistoryTest, ARestartOnTheSameDayCountsTheDaysRecords) {
  {
    auto history = MakeHistory();
    (void)history.Load();
    ASSERT_TRUE(history.Record("A"));
  }
  auto history = MakeHistory();
  (void)history.Load();
  EXPECT_EQ(history.AcceptedFrom("A"), 1);
  EXPECT_FALSE(history.FollowTheDay());  // the same day: nothing to follow
  // 15 January and 5 November no longer share a file.
  EXPECT_NE(FileOf({2011, 1, 15}), FileOf({2011, 11, 5}));
}

TEST_F(PublisherHistoryTest, PastMidnightTheNewDaysDocumentTakesOverAndYesterdaysFileStays) {
  auto history = MakeHistory();
  (void)history.Load();
  ASSERT_TRUE(history.Record("A"));
  const LocalDate first = m_today;
  const std::string yesterday = Read(FileOf(first));
  m_today = {2010, 6, 22};
  const auto turned = history.FollowTheDay();
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->file, FileOf(m_today));
  // Yesterday's records no longer count, nor are they written into the new day.
  EXPECT_EQ(history.AcceptedFrom("A"), 0);
  ASSERT_TRUE(history.Record("B"));
  EXPECT_EQ(Read(FileOf(m_today)).find("<name>A</name>"), std::string::npos);
  EXPECT_NE(Read(FileOf(m_today)).find("<name>B</name>"), std::string::npos);
  EXPECT_EQ(Read(FileOf(first)), yesterday);
  EXPECT_FALSE(history.FollowTheDay());
}

TEST_F(PublisherHistoryTest, RecordsOfYesterdayNotYetWrittenGoIntoYesterdaysFile) {
  // LOG is a file, so the directory cannot be made and the save fails.
  std::ofstream(m_dir.path() / "LOG") << "x";
  auto history = MakeHistory();
  (void)history.Load();
  EXPECT_FALSE(history.Record("A"));
  const LocalDate first = m_today;
  m_today = {2010, 6, 22};
  ASSERT_TRUE(history.FollowTheDay());
  EXPECT_EQ(history.UnsavedRecords(), 1);
  // The disk is writable again: the next save writes both days, each into its own file.
  fs::remove(m_dir.path() / "LOG");
  const HistorySaveReport saved = history.Record("B");
  EXPECT_TRUE(saved.ok);
  EXPECT_EQ(saved.unsavedRecords, 0);
  EXPECT_NE(Read(FileOf(first)).find("<name>A</name>"), std::string::npos);
  EXPECT_EQ(Read(FileOf(first)).find("<name>B</name>"), std::string::npos);
  EXPECT_EQ(Read(FileOf(m_today)).find("<name>A</name>"), std::string::npos);
  EXPECT_NE(Read(FileOf(m_today)).find("<name>B</name>"), std::string::npos);
}

TEST_F(PublisherHistoryTest, AFailedSaveKeepsTheRecordInMemory) {
  // LOG is a file, so the directory cannot be made and the save fails.
  std::ofstream(m_dir.path() / "LOG") << "x";
  auto history = MakeHistory();
  (void)history.Load();
  EXPECT_FALSE(history.Record("A"));
  EXPECT_EQ(history.AcceptedFrom("A"), 1);
}

}  // namespace
}  // namespace velkor::grabbing
