// SPDX-License-Identifier: MIT
// On Windows the run directory is the program's folder when the program may write there,
// else %LOCALAPPDATA%\Velkor (VELKOR_HOME first, as everywhere). The environment of the
// rule is injected: the real LOCALAPPDATA is never looked at.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "settings/RunDirectory.h"
#include "system/PathText.h"

namespace velkor::settings {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  std::map<std::string, std::string> variables;
  bool programDirectoryWritable;
  const char* expected;  // UTF-8
  RunDirectorySource source;
  bool error;
};

TEST(WindowsRunDirectory, FollowsTheRuleTable) {
  const fs::path program = system::PathFromUtf8("C:\\Program Files\\维柯抢任务");
  const std::vector<Case> cases = {
      {"VELKOR_HOME first",
       {{"VELKOR_HOME", "D:\\抢任务"}, {"LOCALAPPDATA", "C:\\Users\\张三\\AppData\\Local"}},
       false,
       "D:\\抢任务",
       RunDirectorySource::VelkorHome,
       false},
      {"a writable program folder",
       {{"LOCALAPPDATA", "C:\\Users\\张三\\AppData\\Local"}},
       true,
       "C:\\Program Files\\维柯抢任务",
       RunDirectorySource::ProgramDirectory,
       false},
      {"a read-only program folder",
       {{"LOCALAPPDATA", "C:\\Users\\张三\\AppData\\Local"}},
       false,
       "C:\\Users\\张三\\AppData\\Local\\Velkor",
       RunDirectorySource::UserData,
       false},
      {"LOCALAPPDATA relative",
       {{"LOCALAPPDATA", "AppData\\Local"}},
       false,
       "C:\\Program Files\\维柯抢任务",
       RunDirectorySource::ProgramDirectory,
       true},
      {"no LOCALAPPDATA",
       {{"HOME", "C:\\Users\\u"}},
       false,
       "C:\\Program Files\\维柯抢任务",
       RunDirectorySource::ProgramDirectory,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunDirectoryChoice choice = ChooseRunDirectory(
        program,
        [&](const char* name) -> std::optional<std::string> {
          const auto found = c.variables.find(name);
          return found == c.variables.end() ? std::nullopt : std::optional<std::string>(found->second);
        },
        [&](const fs::path&) { return c.programDirectoryWritable; });
    EXPECT_EQ(system::PathToUtf8(choice.directory), c.expected);
    EXPECT_EQ(choice.source, c.source);
    EXPECT_EQ(!choice.error.empty(), c.error) << choice.error;
    if (c.error) {
      EXPECT_NE(choice.error.find("LOCALAPPDATA"), std::string::npos) << choice.error;
    }
  }
}

// The process's own environment comes in UTF-8, whatever the ANSI code page.
TEST(WindowsRunDirectory, TheEnvironmentIsReadInUtf8) {
  ASSERT_EQ(_wputenv(L"VELKOR_TEST_DIRECTORY=C:\\\u7ef4\u67ef"), 0);  // 维柯
  EXPECT_EQ(ProcessEnvironment()("VELKOR_TEST_DIRECTORY"), "C:\\维柯");
  EXPECT_EQ(ProcessEnvironment()("VELKOR_TEST_UNSET"), std::nullopt);
}

}  // namespace
}  // namespace velkor::settings
