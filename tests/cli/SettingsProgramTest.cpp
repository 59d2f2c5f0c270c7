// SPDX-License-Identifier: MIT
// velkor-grab settings as a user runs it: the real program, its environment and
// streams, a run directory of the test's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramOutcome.h"
#include "settings/AtomicFile.h"
#include "settings/IniFile.h"
#include "tests/settings/IniKeys.h"
#include "settings/SettingsFile.h"
#include "support/PrivateBus.h"
#include "support/TempDir.h"
#include "tests/settings/FakeSecretService.h"
#include "text/Encoding.h"

namespace velkor::cli {
namespace {

namespace fs = std::filesystem;

std::string G(std::string_view utf8) { return text::Utf8ToGbk(utf8); }
// Returns only the bytes of the read, used to compare the file before and after each run.
std::string ReadBytes(const fs::path& file) { return settings::ReadWholeFile(file).bytes; }

using Outcome = velkor::testing::ProgramOutcome;

// Runs the real built program at VELKOR_GRAB_PROGRAM with exactly the environment given, and
// passes scratch through to the runner.
Outcome RunProgram(const fs::path& scratch, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, const std::string& input = "") {
  return velkor::testing::RunProgram(VELKOR_GRAB_PROGRAM, scratch, arguments, environment, input);
}

class SettingsProgramTest : public ::testing::Test {
 protected:
  // The runtime directory is created empty, so XDG_RUNTIME_DIR points at a real directory that
  // holds no bus socket.
  void SetUp() override { fs::create_directory(m_runtime); }

  // No session bus at all: neither the variable nor a socket in the runtime directory,
  // so no run can reach the user's own keyring.
  [[nodiscard]] std::vector<std::string> WithoutABus() const {
    // VELKOR_HOME selects the run directory, while HOME and XDG_RUNTIME_DIR point into scratch.
    return {"VELKOR_HOME=" + m_home.path().string(), "HOME=" + m_scratch.path().string(),
            "XDG_RUNTIME_DIR=" + m_runtime.string()};
  }
  [[nodiscard]] fs::path File() const { return m_home.path() / "Configuration.dll"; }

  velkor::testing::TempDir m_home;
  velkor::testing::TempDir m_scratch;
  // m_scratch is declared before m_runtime, so its path already exists when m_runtime is
  // initialised from it.
  fs::path m_runtime = m_scratch.path() / "runtime";
};

TEST_F(SettingsProgramTest, PasswordSetAndShowWorkOnTheRunDirectory) {
  // No bus is reachable, so the password cannot go to a store and ends up in the file.
  Outcome first = RunProgram(m_scratch.path(), {"settings", "password", "--stdin", "用户名=张三", "小号=买家"},
                             WithoutABus(), "密码一\n");
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("保存配置成功！"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("密码保存在配置文件Configuration.dll中"), std::string::npos) << first.out;

  Outcome set = RunProgram(m_scratch.path(), {"settings", "set", "店铺=淘宝互动区", "收货区2=真", "过滤内容=王五"},
                           WithoutABus());
  ASSERT_EQ(set.status, 0) << set.err;

  const settings::Settings loaded = settings::LoadSettings(File());
  EXPECT_EQ(loaded.userName, G("张三"));
  EXPECT_EQ(loaded.password, G("密码一"));
  EXPECT_EQ(loaded.takerAccount, G("买家"));
  // 店铺 given by name loads as index 1.
  EXPECT_EQ(loaded.shopArea, 1);
  // Only 收货区2 was set true.
  EXPECT_EQ(loaded.zones, (std::array<bool, 4>{false, false, true, false}));
  EXPECT_EQ(loaded.publisherBlacklist, G("王五"));

  Outcome show = RunProgram(m_scratch.path(), {"settings", "show"}, WithoutABus());
  ASSERT_EQ(show.status, 0) << show.err;
  EXPECT_NE(show.out.find("用户名=张三\n密码=(已保存)\n店铺=1\n小号=买家\n"), std::string::npos) << show.out;
  EXPECT_EQ(show.out.find("密码一"), std::string::npos);
}

TEST_F(SettingsProgramTest, ARefusalExitsTwoAndLeavesTheFileAsItWas) {
  // A file is saved first, so each refusal has an existing file to leave untouched.
  ASSERT_EQ(
      RunProgram(m_scratch.path(), {"settings", "password", "--stdin", "用户名=a", "小号=b"}, WithoutABus(), "pw\n")
          .status,
      0);
  const std::string before = ReadBytes(File());
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"settings", "set", "收货区0=maybe"}, {"settings", "set", "密码=pw2"}, {"settings", "set", "小号="}}) {
    const Outcome refused = RunProgram(m_scratch.path(), arguments, WithoutABus());
    // At the process level a refusal exits with status 2.
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_NE(refused.err.find("配置没有保存。"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(ReadBytes(File()), before);
  }
}

TEST_F(SettingsProgramTest, HelpNeedsNoRunDirectory) {
  const fs::path missing = m_scratch.path() / "missing";
  // Only VELKOR_HOME is in the environment, and it points at a directory that does not exist.
  const Outcome help = RunProgram(m_scratch.path(), {"settings", "--help"}, {"VELKOR_HOME=" + missing.string()});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("velkor-grab settings set KEY=VALUE"), std::string::npos);
  EXPECT_FALSE(fs::exists(missing));
  // The top-level help also shows the settings usage.
  const Outcome runnerHelp = RunProgram(m_scratch.path(), {"--help"}, {"VELKOR_HOME=" + missing.string()});
  EXPECT_NE(runnerHelp.out.find("velkor-grab settings set KEY=VALUE"), std::string::npos) << runnerHelp.out;
}

// The whole road into a running Secret Service (the test's own, on a private bus).
TEST_F(SettingsProgramTest, ThePasswordGoesIntoARunningSecretService) {
  if (!velkor::testing::PrivateBus::Installed()) GTEST_SKIP() << "dbus-daemon is not installed";
  const velkor::testing::PrivateBus bus(m_scratch.path());
  ASSERT_TRUE(bus.started()) << "the private bus did not start";
  // The pipe carries a single readiness byte from the fake service to the test.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // The child runs the fake service and leaves with _exit, so the child never returns into the
  // test body.
  const pid_t service = ::fork();
  if (service == 0) {
    ::close(ready[0]);
    ::_exit(settings::testing::RunFakeSecretService(bus.address(), ready[1]));
  }
  ::close(ready[1]);
  // The test waits up to 5000 ms. The service counts as serving only if poll reports the end ready
  // and exactly one byte is read.
  pollfd wait{ready[0], POLLIN, 0};
  char byte = 0;
  const bool serving = ::poll(&wait, 1, 5000) == 1 && ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);

  std::vector<std::string> environment = WithoutABus();
  environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus.address());
  // If the service never became ready, empty outcomes take the place of the runs, so the child is
  // still killed before the assertions below.
  const Outcome saved = serving
                            ? RunProgram(m_scratch.path(), {"settings", "password", "--stdin", "用户名=张三", "小号=b"},
                                         environment, "钥匙\n")
                            : Outcome{};
  const Outcome shown = serving ? RunProgram(m_scratch.path(), {"settings", "show"}, environment) : Outcome{};
  // This run has no bus at all, so only the file is available to it.
  const Outcome shownWithoutTheStore = RunProgram(m_scratch.path(), {"settings", "show"}, WithoutABus());
  ::kill(service, SIGTERM);
  int status = 0;
  ::waitpid(service, &status, 0);

  // The assertions come after the child has been killed and reaped, so a failing ASSERT cannot
  // leave the service running.
  ASSERT_TRUE(serving) << "the fake Secret Service did not start";
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_NE(saved.out.find("密码保存在系统密钥环中"), std::string::npos) << saved.out;
  // ReadKey reads the file directly, so it shows the 密码 key empty and the user name present.
  EXPECT_EQ(settings::testing::ReadKey(File(), settings::gbk::kSection, G("密码")), "");
  EXPECT_EQ(settings::testing::ReadKey(File(), settings::gbk::kSection, G("用户名")), G("张三"));
  // Only the store knows the password: shown as saved with it, as missing without it.
  EXPECT_NE(shown.out.find("\n密码=(已保存)\n"), std::string::npos) << shown.out << shown.err;
  EXPECT_NE(shownWithoutTheStore.out.find("\n密码=(未设置)\n"), std::string::npos) << shownWithoutTheStore.out;
}

}  // namespace
}  // namespace velkor::cli
