// SPDX-License-Identifier: MIT
// The files layer's promises that hold on every system.
#include "system/Files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

#include "support/TempDir.h"
#include "system/PathText.h"

namespace velkor::system {
namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, since the stream then yields no bytes.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// Each test gets its own TempDir, so the files one test leaves never meet another.
TEST(Files, ARenameNeverReplaces) {
  const velkor::testing::TempDir temp;
  const fs::path from = temp.path() / PathFromUtf8("今天.XML");
  const fs::path to = temp.path() / PathFromUtf8("今天.XML.bad-120000");
  WriteBytes(from, "broken");
  WriteBytes(to, "kept before");
  // RenameNoReplace answers with an errno value, 0 on success: an existing target gives EEXIST and
  // both files keep their bytes.
  EXPECT_EQ(RenameNoReplace(from, to), EEXIST);
  EXPECT_EQ(ReadBytes(to), "kept before");
  EXPECT_EQ(ReadBytes(from), "broken");
  fs::remove(to);
  // Once the target is gone the same rename succeeds, and a third try finds no source: ENOENT.
  EXPECT_EQ(RenameNoReplace(from, to), 0);
  EXPECT_EQ(ReadBytes(to), "broken");
  EXPECT_FALSE(fs::exists(from));
  EXPECT_EQ(RenameNoReplace(from, to), ENOENT);
}

TEST(Files, ARenameOverAFileReplacesItWhole) {
  const velkor::testing::TempDir temp;
  const fs::path from = temp.path() / "new";
  const fs::path to = temp.path() / PathFromUtf8("配置.dll");
  WriteBytes(from, "new bytes");
  WriteBytes(to, "old");
  EXPECT_EQ(RenameReplacing(from, to, true), 0);
  EXPECT_EQ(ReadBytes(to), "new bytes");
  EXPECT_FALSE(fs::exists(from));
}

TEST(Files, ANewOwnerOnlyFileMustBeNew) {
  const velkor::testing::TempDir temp;
  const fs::path file = temp.path() / PathFromUtf8("密码");
  ASSERT_TRUE(WriteNewOwnerOnlyFile(file, "secret", true));
  EXPECT_EQ(ReadBytes(file), "secret");
  const NewFileResult again = WriteNewOwnerOnlyFile(file, "other", false);
  EXPECT_EQ(again.error, EEXIST);
  // The second write fails at creating the file and leaves the first contents in place.
  EXPECT_EQ(again.failed, WriteStep::Create);
  EXPECT_EQ(ReadBytes(file), "secret");
  // A missing parent directory gives ENOENT.
  const NewFileResult nowhere = WriteNewOwnerOnlyFile(temp.path() / "missing" / "file", "x", false);
  EXPECT_EQ(nowhere.error, ENOENT);
}

TEST(Files, ReadingTellsWhatWasThere) {
  const velkor::testing::TempDir temp;
  WriteBytes(temp.path() / "five", "12345");
  // The limit is inclusive: five bytes pass with limit 5 and are TooLarge with limit 4.
  const FileReading whole = ReadRegularFile(temp.path() / "five", 5);
  EXPECT_EQ(whole.problem, ReadProblem::None);
  EXPECT_EQ(whole.bytes, "12345");
  EXPECT_EQ(ReadRegularFile(temp.path() / "five", 4).problem, ReadProblem::TooLarge);
  EXPECT_EQ(ReadRegularFile(temp.path() / "none", 5).problem, ReadProblem::Missing);
  // A directory is reported NotRegular rather than read.
  EXPECT_EQ(ReadRegularFile(temp.path(), 5).problem, ReadProblem::NotRegular);
}

TEST(Files, TheTemporaryDirectoryIsWritableAndTheProbeLeavesNothing) {
  const velkor::testing::TempDir temp;
  EXPECT_TRUE(DirectoryIsWritable(temp.path()));
  EXPECT_FALSE(DirectoryIsWritable(temp.path() / "missing"));
  // Whatever DirectoryIsWritable creates to probe the directory is gone again.
  EXPECT_TRUE(fs::is_empty(temp.path()));
}

}  // namespace
}  // namespace velkor::system
