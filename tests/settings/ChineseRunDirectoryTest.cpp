// SPDX-License-Identifier: MIT
// A run directory whose path holds Chinese characters (as on a Chinese Windows desktop,
// "C:\Users\张三\桌面\抢任务"): chosen from VELKOR_HOME, locked, its settings file and a
// history file written and read back, and named in messages in UTF-8. Runs on Linux and,
// where paths are UTF-16 and narrow calls would lose these characters, on Windows.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "GbkLiterals.h"
#include "settings/AtomicFile.h"
#include "settings/PasswordStore.h"
#include "settings/RunDirectory.h"
#include "settings/RunDirectoryLock.h"
#include "settings/SettingsFile.h"
#include "support/TempDir.h"
#include "system/PathText.h"

namespace velkor::settings {
namespace {

namespace fs = std::filesystem;
using testing::G;

// The name also holds a space, so the path must survive both the conversion and any splitting on
// blanks.
constexpr char kChineseName[] = "抢任务 运行目录";

TEST(ChineseRunDirectory, IsChosenLockedWrittenAndReadBack) {
  const velkor::testing::TempDir temp;
  // PathFromUtf8 builds the path so that, where paths are UTF-16, the Chinese characters are not
  // lost.
  const fs::path home = temp.path() / system::PathFromUtf8(kChineseName);
  ASSERT_TRUE(fs::create_directory(home));
  const std::string homeText = system::PathToUtf8(home);
  // Converting back with PathToUtf8 must give the same characters inside the full path text.
  ASSERT_NE(homeText.find(kChineseName), std::string::npos) << homeText;

  // A map stands in for the environment, and the lookup lambda answers nullopt for every name but
  // VELKOR_HOME.
  const std::map<std::string, std::string> variables{{"VELKOR_HOME", homeText}};
  const ResolvedRunDirectory resolved = ResolveRunDirectory(
      temp.path(),
      [&](const char* name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional<std::string>(found->second);
      },
      DirectoryIsWritable);
  EXPECT_EQ(resolved.source, RunDirectorySource::VelkorHome);
  // equivalent compares the file system objects, so a differently spelled path to the same
  // directory still passes.
  ASSERT_TRUE(fs::equivalent(resolved.directory, home));

  RunDirectoryLock lock(resolved.directory);
  ASSERT_TRUE(lock.TryAcquire().acquired);
  RunDirectoryLock second(resolved.directory);
  // A second lock on a held directory is refused with an empty error, which marks the directory as
  // busy rather than the attempt as failed.
  const RunDirectoryLockAttempt refused = second.TryAcquire();
  EXPECT_FALSE(refused.acquired);
  EXPECT_TRUE(refused.error.empty()) << refused.error;
  // The busy message must carry the directory name intact.
  EXPECT_NE(RunDirectoryBusyMessage(resolved.directory, refused).find(kChineseName), std::string::npos);

  Settings settings;
  settings.userName = G("张三");
  settings.password = G("密码123");
  settings.takerAccount = G("小号");
  settings.depositMin = "1";
  settings.depositMax = "500";
  settings.targetCount = "5";
  settings.soundPath = G("声音.wav");
  MemoryPasswordStore noStore(false);
  const fs::path file = resolved.directory / "Configuration.dll";
  // The settings fields are GBK bytes, and saving then loading through the same store must give
  // equal settings.
  const SaveResult saved = SaveSettings(file, settings, noStore);
  ASSERT_TRUE(saved.written) << saved.error;
  EXPECT_EQ(LoadSettings(file, noStore), settings);

  const fs::path history = resolved.directory / "LOG" / "20240503.XML";
  // The LOG directory is created first, because ReplaceFileAtomically fails when the target's
  // directory is missing.
  fs::create_directories(history.parent_path());
  ASSERT_TRUE(ReplaceFileAtomically(history, G("<list>张三</list>")));
  const ReadResult read = ReadWholeFile(history);
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.bytes, G("<list>张三</list>"));
}

TEST(ChineseRunDirectory, FailuresNameThePathInUtf8) {
  const velkor::testing::TempDir temp;
  const fs::path missing = temp.path() / system::PathFromUtf8("没有的目录") / "Configuration.dll";
  const FileResult result = ReplaceFileAtomically(missing, "x");
  EXPECT_FALSE(result.ok);
  // The failure text keeps the missing directory's name readable in UTF-8.
  EXPECT_NE(result.error.find("没有的目录"), std::string::npos) << result.error;
}

}  // namespace
}  // namespace velkor::settings
