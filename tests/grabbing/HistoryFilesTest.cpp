// SPDX-License-Identifier: MIT
// Day files as they are found on disk: written by the program's earlier version, edited
// by hand, or broken.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "grabbing/HistoryLogLines.h"
#include "grabbing/PublisherHistory.h"
#include "support/TempDir.h"
#ifndef _WIN32
#include "support/Unprivileged.h"
#endif
#include "text/Encoding.h"

namespace velkor::grabbing {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path Fixture(const char* name) { return fs::path(VELKOR_TEST_DATA_DIR) / name; }

std::string G(const std::string& utf8) { return text::Utf8ToGbk(utf8); }

std::vector<std::string> FilesIn(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

const std::regex kKeptName(R"(20100621\.XML\.bad-[0-2][0-9][0-5][0-9][0-5][0-9](-[0-9]+)?)");
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"gb2312\"?>";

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

  testing::TempDir m_dir;
  LocalDate m_today{2010, 6, 21};
};

const std::string kRecordOfBob = "\r\n\t\t<miss>\r\n\t\t\t<name>bob</name>\r\n\t\t</miss>";
const std::string kOnlyBob = kDeclaration + "\r\n<list>\r\n\t<config>" + kRecordOfBob + "\r\n\t</config>\r\n</list>";

// Today's file cut short, not XML at all, or made unreadable by the earlier writer (a
// stray lead byte before "<"): the next start used to read an empty day and its first
// save replaced the file, so the day's records were gone.
TEST_F(HistoryFilesTest, AnUnreadableFileIsKeptAsideAndNeverOverwritten) {
  for (const char* fixture :
       {"history_truncated.XML", "history_not_xml.XML", "history_unescaped_lt_after_lead_byte.XML"}) {
    SCOPED_TRACE(fixture);
    testing::TempDir dir;
    const fs::path log = dir.path() / "LOG";
    fs::create_directories(log);
    fs::copy_file(Fixture(fixture), log / "20100621.XML");
    PublisherHistory history(dir.path(), [this] { return m_today; });
    (void)history.Load();
    EXPECT_EQ(history.AcceptedFrom(G("王五")), 0);
    ASSERT_TRUE(history.Record("bob"));

    const std::vector<std::string> files = FilesIn(log);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], "20100621.XML");
    EXPECT_TRUE(std::regex_match(files[1], kKeptName)) << files[1];
    EXPECT_EQ(ReadBytes(log / files[1]), ReadBytes(Fixture(fixture)));
    EXPECT_EQ(ReadBytes(log / "20100621.XML"), kOnlyBob);
  }
}

TEST_F(HistoryFilesTest, TheLoadSaysWhereTheUnreadableFileWasKept) {
  PlaceAsTodaysFile("history_not_xml.XML");
  auto history = MakeHistory();
  const HistoryLoadReport report = history.Load();
  EXPECT_EQ(report.file, TodaysFile());
  EXPECT_TRUE(report.setAside);
  EXPECT_FALSE(report.stuck);
  EXPECT_EQ(report.keptAs.parent_path(), TodaysFile().parent_path());
  EXPECT_TRUE(std::regex_match(report.keptAs.filename().string(), kKeptName)) << report.keptAs;
  EXPECT_EQ(ReadBytes(report.keptAs), ReadBytes(Fixture("history_not_xml.XML")));
  EXPECT_FALSE(fs::exists(TodaysFile()));
  EXPECT_EQ(HistoryLoadLogLine(report),
            G("今天的发布人记录文件 20100621.XML 无法读取（内容不是完整的 XML，可能被截断或改坏了），已改名为 " +
              report.keptAs.filename().string() + " 保留，今天的记录从空白开始。\r\n"));

  // A second broken file within the same second does not take the first one's place.
  PlaceAsTodaysFile("history_truncated.XML");
  const HistoryLoadReport second = history.Load();
  ASSERT_TRUE(second.setAside);
  EXPECT_NE(second.keptAs, report.keptAs);
  EXPECT_EQ(ReadBytes(report.keptAs), ReadBytes(Fixture("history_not_xml.XML")));
  EXPECT_EQ(ReadBytes(second.keptAs), ReadBytes(Fixture("history_truncated.XML")));
}

TEST_F(HistoryFilesTest, AMissingEmptyOrGoodFileGivesNoReport) {
  auto history = MakeHistory();
  for (const char* bytes : {static_cast<const char*>(nullptr), "", "<list><config/></list>"}) {
    if (bytes != nullptr) {
      fs::create_directories(TodaysFile().parent_path());
      std::ofstream(TodaysFile(), std::ios::binary) << bytes;
    }
    const HistoryLoadReport report = history.Load();
    EXPECT_FALSE(report.setAside);
    EXPECT_FALSE(report.stuck);
    EXPECT_EQ(report.reason, "");
    EXPECT_EQ(HistoryLoadLogLine(report), "");
  }
  EXPECT_EQ(FilesIn(TodaysFile().parent_path()), std::vector<std::string>{"20100621.XML"});
}

// A full disk (the file size limit) and a directory without the right to write (file
// modes, a user without the right to ignore them) are made with POSIX calls: these cases
// run in the Linux build only.
#ifndef _WIN32
// The full disk stands in as the file size limit, which holds for root too.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : m_handler(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &m_old);
    struct rlimit small = m_old;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_handler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit m_old {};
  void (*m_handler)(int);
};

TEST_F(HistoryFilesTest, AFailedSaveIsReportedAndTheNextSaveWritesEveryRecord) {
  auto history = MakeHistory();
  (void)history.Load();
  ASSERT_TRUE(history.Record("alice"));
  const std::string savedBefore = ReadBytes(TodaysFile());
  HistorySaveReport failed;
  {
    const FileSizeLimit full(16);
    failed = history.Record("bob");
  }
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.file, TodaysFile());
  EXPECT_EQ(failed.reason, "无法写入文件 " + TodaysFile().string() + "：文件太大");
  EXPECT_EQ(HistorySaveLogLine(failed), G("发布人记录保存失败：无法写入文件 " + TodaysFile().string() +
                                          "：文件太大。记录仍在内存中，下次保存时重试。\r\n"));
  EXPECT_EQ(history.UnsavedRecords(), 1);
  // The record counts in memory, and the file on disk is the one before.
  EXPECT_EQ(history.AcceptedFrom("alice"), 1);
  EXPECT_EQ(history.AcceptedFrom("bob"), 1);
  EXPECT_EQ(ReadBytes(TodaysFile()), savedBefore);
  EXPECT_EQ(FilesIn(TodaysFile().parent_path()), std::vector<std::string>{"20100621.XML"});

  // Retried on request, or by the next acceptance's save.
  const HistorySaveReport retried = history.SaveOwed();
  EXPECT_TRUE(retried.ok);
  EXPECT_EQ(retried.reason, "");
  EXPECT_EQ(HistorySaveLogLine(retried), "");
  EXPECT_EQ(history.UnsavedRecords(), 0);
  EXPECT_NE(ReadBytes(TodaysFile()).find("<name>bob</name>"), std::string::npos);
  EXPECT_TRUE(history.SaveOwed().ok);  // nothing owed: nothing to do
}

// Without the right to write into LOG (a read-only directory): the save says so, and an
// unreadable file there, which cannot be renamed either, is left exactly as it was.
TEST_F(HistoryFilesTest, AReadOnlyLogDirectoryIsReportedAndItsUnreadableFileLeftAlone) {
  PlaceAsTodaysFile("history_truncated.XML");
  ASSERT_EQ(::chmod(m_dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(TodaysFile().parent_path().c_str(), 0555), 0);
  const std::string expectedLoad = G(
      "今天的发布人记录文件 20100621.XML 无法读取（内容不是完整的 XML，可能被截断或改坏了；也无法改名保留：没有权限），"
      "为免覆盖它，今天的记录只留在内存中，不写入文件。\r\n");
  const std::string expectedSave =
      G("发布人记录保存失败：今天的记录文件 " + TodaysFile().string() +
        " 无法读取，也无法改名保留（没有权限），为免覆盖它，没有保存。记录仍在内存中，下次保存时重试。\r\n");
  const int status = testing::RunUnprivileged([&] {
    auto history = MakeHistory();
    const HistoryLoadReport load = history.Load();
    if (!load.stuck || load.setAside) return 1;
    if (HistoryLoadLogLine(load) != expectedLoad) return 2;
    const HistorySaveReport save = history.Record("bob");
    if (save.ok) return 3;
    if (HistorySaveLogLine(save) != expectedSave) return 4;
    if (history.AcceptedFrom("bob") != 1 || history.UnsavedRecords() != 1) return 5;
    return 0;
  });
  ::chmod(TodaysFile().parent_path().c_str(), 0755);
  if (status == testing::kCannotDropPrivileges) GTEST_SKIP() << "cannot run without the right to ignore file modes";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadBytes(TodaysFile()), ReadBytes(Fixture("history_truncated.XML")));
  EXPECT_EQ(FilesIn(TodaysFile().parent_path()), std::vector<std::string>{"20100621.XML"});
}

TEST_F(HistoryFilesTest, AReadOnlyLogDirectoryWithoutAFileIsReportedInChinese) {
  fs::create_directories(TodaysFile().parent_path());
  ASSERT_EQ(::chmod(m_dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(TodaysFile().parent_path().c_str(), 0555), 0);
  const std::string expected = "无法在目录 " + TodaysFile().parent_path().string() + " 中创建文件：没有权限";
  const int status = testing::RunUnprivileged([&] {
    auto history = MakeHistory();
    if (history.Load().stuck) return 1;
    const HistorySaveReport save = history.Record("bob");
    if (save.ok || save.reason != expected) return 2;
    return 0;
  });
  ::chmod(TodaysFile().parent_path().c_str(), 0755);
  if (status == testing::kCannotDropPrivileges) GTEST_SKIP() << "cannot run without the right to ignore file modes";
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(TodaysFile()));
}
#endif  // _WIN32

// A day file as the program wrote it before: every name reads back, and the next save
// writes the same bytes with the new record added before the container's end.
TEST_F(HistoryFilesTest, AFileOfTheEarlierVersionLoadsUnchanged) {
  PlaceAsTodaysFile("history_saved_by_version_3.XML");
  const std::string before = ReadBytes(TodaysFile());
  auto history = MakeHistory();
  const HistoryLoadReport load = history.Load();
  EXPECT_FALSE(load.setAside || load.stuck);
  EXPECT_EQ(history.AcceptedFrom(G("张三")), 2);
  EXPECT_EQ(history.AcceptedFrom("A&B<1>"), 1);
  EXPECT_EQ(history.AcceptedFrom("say \"hi\" it's"), 1);
  EXPECT_EQ(history.AcceptedFrom(G("李四")), 1);
  ASSERT_TRUE(history.Record("bob"));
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
    (void)history.Load();
    EXPECT_EQ(history.AcceptedFrom("alice"), 1);
    ASSERT_EQ(history.AcceptedFrom("bob"), run);
    ASSERT_TRUE(history.Record("bob"));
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
