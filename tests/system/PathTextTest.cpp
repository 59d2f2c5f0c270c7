// SPDX-License-Identifier: MIT
#include "system/PathText.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TempDir.h"
#include "system/Environment.h"
#include "system/ProgramFile.h"

namespace velkor::system {
namespace {

namespace fs = std::filesystem;

TEST(PathText, ChineseNamesGoBothWaysAndReachTheDisk) {
  const velkor::testing::TempDir temp;
  const fs::path file = temp.path() / PathFromUtf8("维柯 抢任务") / PathFromUtf8("提示音.wav");
  EXPECT_EQ(PathToUtf8(file.filename()), "提示音.wav");
  EXPECT_EQ(PathToUtf8(file.parent_path().filename()), "维柯 抢任务");
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
  ASSERT_TRUE(fs::exists(file));
  bool found = false;
  for (const auto& entry : fs::directory_iterator(file.parent_path()))
    found = PathToUtf8(entry.path()) == PathToUtf8(file);
  EXPECT_TRUE(found);
}

TEST(ProgramFile, IsTheFolderOfThisTestProgram) {
  const fs::path directory = ProgramFileDirectory();
  EXPECT_TRUE(directory.is_absolute());
  // The test executable is named system_tests, with .exe where the system adds it; on failure the
  // directory is printed.
  EXPECT_TRUE(fs::exists(directory / "system_tests") || fs::exists(directory / "system_tests.exe"))
      << PathToUtf8(directory);
}

TEST(Environment, AMissingVariableIsNothing) {
  EXPECT_EQ(EnvironmentVariable("VELKOR_TEST_SURELY_UNSET_VARIABLE"), std::nullopt);
  // PATH is taken to be set wherever the tests run, so both the missing and the present case are
  // checked.
  EXPECT_TRUE(EnvironmentVariable("PATH").has_value());
}

}  // namespace
}  // namespace velkor::system
