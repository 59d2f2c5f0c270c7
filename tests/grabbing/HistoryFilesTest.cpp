// SPDX-License-Identifier: MIT
// Day files as they are found on disk: written by the program's earlier version, edited
// by hand, or broken.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "grabbing/PublisherHistory.h"
#include "support/TempDir.h"
#include "text/Encoding.h"

namespace velkor::grabbing {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path Fixture(const char* name) { return fs::path(VELKOR_TEST_DATA_DIR) / name; }

class HistoryFilesTest : public ::testing::Test {
 protected:
  PublisherHistory MakeHistory() {
    return PublisherHistory(m_dir.path(), [this] { return m_today; });
  }
  fs::path TodaysFile() const { return m_dir.path() / "LOG" / "20100621.XML"; }
  void PlaceAsTodaysFile(const char* fixture) {
    fs::create_directories(TodaysFile().parent_path());
    fs::copy_file(Fixture(fixture), TodaysFile());
  }
  std::vector<std::string> Names(const PublisherHistory& history) const {
    std::vector<std::string> names;
    for (int i = 1; i <= history.PublisherRecordCount(); ++i) names.push_back(history.PublisherRecordName(i));
    return names;
  }

  testing::TempDir m_dir;
  LocalDate m_today{2010, 6, 21};
};

const std::string kRecordOfBob = "\r\n\t\t<miss>\r\n\t\t\t<name>bob</name>\r\n\t\t</miss>";

// A day file as the program wrote it before: every name reads back, and the next save
// writes the same bytes with the new record added before the container's end.
TEST_F(HistoryFilesTest, AFileOfTheEarlierVersionLoadsUnchanged) {
  PlaceAsTodaysFile("history_saved_by_version_3.XML");
  const std::string before = ReadBytes(TodaysFile());
  auto history = MakeHistory();
  history.LoadPublisherHistory();
  const std::string zhang = text::Utf8ToGbk("张三");
  EXPECT_EQ(Names(history),
            (std::vector<std::string>{zhang, "A&B<1>", "say \"hi\" it's", text::Utf8ToGbk("李四"), zhang}));
  ASSERT_TRUE(history.AppendPublisherRecord("bob"));
  const std::string tail = "\r\n\t</config>\r\n</list>";
  ASSERT_EQ(before.substr(before.size() - tail.size()), tail);
  EXPECT_EQ(ReadBytes(TodaysFile()), before.substr(0, before.size() - tail.size()) + kRecordOfBob + tail);
}

// Text typed between the elements by hand is kept, and a load followed by a save no
// longer adds a line break and indentation to it every time.
TEST_F(HistoryFilesTest, HandWrittenTextBetweenElementsDoesNotGrowAtEachSave) {
  PlaceAsTodaysFile("history_text_between_elements.XML");
  std::vector<std::string> saved;
  for (int run = 0; run < 3; ++run) {
    auto history = MakeHistory();
    history.LoadPublisherHistory();
    ASSERT_EQ(history.PublisherRecordCount(), run + 1);
    EXPECT_EQ(history.PublisherRecordName(1), "alice");
    ASSERT_TRUE(history.AppendPublisherRecord("bob"));
    saved.push_back(ReadBytes(TodaysFile()));
  }
  // From one run to the next the file grows by the new record and by nothing else.
  EXPECT_EQ(saved[1].size(), saved[0].size() + kRecordOfBob.size());
  EXPECT_EQ(saved[2].size(), saved[1].size() + kRecordOfBob.size());
  for (const char* text :
       {"kept by hand: today&apos;s records", "first the morning", "then the evening", "end of list"}) {
    EXPECT_NE(saved[2].find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace velkor::grabbing
