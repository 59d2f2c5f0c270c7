// SPDX-License-Identifier: MIT
// What keeps the runner from sending anything: a run directory owned by another program,
// and settings it cannot work with.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "HeadlessRunFixture.h"
#include "settings/IniFile.h"
#include "tests/settings/IniKeys.h"
#include "settings/RunDirectoryLock.h"

namespace velkor::cli {
namespace {

using namespace std::chrono_literals;

std::filesystem::path Fixture(const char* name) { return std::filesystem::path(VELKOR_TEST_DATA_DIR) / name; }

void SetKey(const std::filesystem::path& file, const char* utf8Key, const std::string& gbkValue) {
  ASSERT_TRUE(settings::testing::StoreOneKey(file, settings::gbk::kSection, G(utf8Key), gbkValue));
}

void CopyFixture(const char* name, const std::filesystem::path& file) {
  std::filesystem::copy_file(Fixture(name), file, std::filesystem::copy_options::overwrite_existing);
}

class RunRefusalTest : public HeadlessRunTest {
 protected:
  // Never waits for long: a run that should have been refused but works instead is asked
  // to stop soon, so that the test fails instead of hanging.
  int RunBounded() {
    const auto end = std::chrono::steady_clock::now() + 3s;
    return Run({}, StopWhen([end] { return std::chrono::steady_clock::now() > end; }));
  }

  void ExpectRefusedWithoutARequest(const std::vector<std::string>& pieces) {
    m_out.Clear();
    m_err.Clear();
    EXPECT_EQ(RunBounded(), kExitUsage);
    const std::string err = m_err.str();
    for (const std::string& piece : pieces) EXPECT_NE(err.find(piece), std::string::npos) << piece << "\n" << err;
    const auto requests = m_platform.Requests();
    EXPECT_TRUE(requests.empty()) << requests.size() << " requests, the first to " << requests.front().target;
    EXPECT_EQ(m_out.str(), "");
  }
};

TEST_F(RunRefusalTest, ARunDirectoryHeldByAnotherOwnerIsRefusedNamingItsProcess) {
  SaveConfiguration(Saved("demo"));
  settings::RunDirectoryLock window(m_dir.path());
  ASSERT_TRUE(window.TryAcquire().acquired);
  ExpectRefusedWithoutARequest({"进程 " + std::to_string(::getpid()), m_dir.path().string()});
  // Once the owner has gone, the runner works.
  window.Release();
  m_platform.AddTask(fake::TaskSpec{});
  EXPECT_EQ(RunBounded(), kExitWorkEnded);
  EXPECT_EQ(m_platform.WonTaskIds().size(), 1u);
}

TEST_F(RunRefusalTest, AMissingSettingsFileSaysHowToWriteIt) {
  ExpectRefusedWithoutARequest({"没有配置文件", SettingsFile().string(), "velkor-grab settings password",
                                "velkor-grab settings set"});
}

TEST_F(RunRefusalTest, ASettingsFileThatCannotBeReadIsNamedWithTheReason) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
  };
  const std::vector<Case> cases = {
      {"a directory", [](const std::filesystem::path& file) { std::filesystem::create_directory(file); }},
      {"a named pipe", [](const std::filesystem::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(SettingsFile());
    c.make(SettingsFile());
    ExpectRefusedWithoutARequest({"无法读取配置文件", SettingsFile().string()});
  }
}

// The three fields a save cannot do without, and values the file would not give back as
// saved: each is named, and the login is never sent.
TEST_F(RunRefusalTest, SettingsWithoutTheRequiredFieldsOrWithValuesTheFileChangesAreRefused) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    std::vector<std::string> pieces;
  };
  using Path = const std::filesystem::path&;
  const std::vector<Case> cases = {
      {"no user name", [](Path file) { SetKey(file, "用户名", ""); }, {"用户名", "velkor-grab settings set 用户名="}},
      {"no taker account", [](Path file) { SetKey(file, "小号", ""); }, {"接手小号", "velkor-grab settings set 小号="}},
      {"a file in UTF-16, whose keys are not found", [](Path file) { CopyFixture("config_utf16_encoded.ini", file); },
       {"用户名"}},
      {"a quoted value with blanks inside the quotes", [](Path file) { CopyFixture("config_quoted_values.ini", file); },
       {"“要抢任务数”的开头或结尾有空白"}},
      {"a user name after a full-width space, which the login drops",
       [](Path file) { SetKey(file, "用户名", G("　demo")); }, {"“用户名”的开头或结尾有全角空格"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveConfiguration(Saved("demo"));
    c.make(SettingsFile());
    ExpectRefusedWithoutARequest(c.pieces);
  }
}

TEST_F(RunRefusalTest, APasswordInASecretStoreThatCannotGiveItIsRefused) {
  SaveConfiguration(Saved("demo"));
  SetKey(SettingsFile(), "密码", "");
  // No store answers: the password may be there, but it cannot be had now.
  ExpectRefusedWithoutARequest({"密钥环", "velkor-grab settings password"});
  // A store answers but holds nothing for the user.
  m_passwords.SetAvailable(true);
  ExpectRefusedWithoutARequest({"密钥环中没有", "velkor-grab settings password"});
  // The store holds it: the work goes on with it.
  ASSERT_TRUE(m_passwords.Store(G("demo"), G("demo123")));
  m_platform.AddTask(fake::TaskSpec{});
  EXPECT_EQ(RunBounded(), kExitWorkEnded);
  EXPECT_EQ(m_platform.WonTaskIds().size(), 1u);
}

TEST_F(VelkorGrabRun, ASecondProgramOnTheSameRunDirectoryExitsTwoWithoutSending) {
  SaveConfiguration(Saved("demo"));
  m_platform.Script(std::string(fake::FakePlatform::kLoginTarget), Never(fake::Answer::LoggedIn()));
  auto first = Start();
  ASSERT_TRUE(m_platform.WaitForRequests(1, 5s));
  auto second = Start({}, "second-err");
  const std::optional<int> status = second->WaitForExit(5s);
  ASSERT_TRUE(status) << "the second program is still running";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), kExitUsage);
  const std::string err = ReadFile(m_dir.path() / "second-err");
  EXPECT_NE(err.find("进程 " + std::to_string(first->pid())), std::string::npos) << err;
  EXPECT_EQ(m_platform.Requests().size(), 1u);  // the first program's login, nothing more
}

TEST_F(VelkorGrabRun, TheProgramWithoutASettingsFileExitsTwoWithoutSending) {
  auto program = Start();
  const std::optional<int> status = program->WaitForExit(5s);
  ASSERT_TRUE(status) << "still running without settings";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), kExitUsage);
  EXPECT_NE(ReadFile(m_dir.path() / "err").find("没有配置文件"), std::string::npos);
  EXPECT_TRUE(m_platform.Requests().empty());
}

}  // namespace
}  // namespace velkor::cli
