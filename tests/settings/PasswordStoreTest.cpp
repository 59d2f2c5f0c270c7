// SPDX-License-Identifier: MIT
#include "settings/SecretServicePasswordStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "settings/IniFile.h"
#include "settings/SettingsFile.h"
#include "FakeSecretService.h"
#include "GbkLiterals.h"
#include "support/PrivateBus.h"
#include "support/TempDir.h"

extern char** environ;

namespace velkor::settings {
namespace {

using Clock = std::chrono::steady_clock;
using testing::G;

TEST(MemoryPasswordStore, KeepsOnePasswordPerAccount) {
  MemoryPasswordStore store;
  EXPECT_TRUE(store.Available());
  EXPECT_EQ(store.Lookup("a"), std::nullopt);
  EXPECT_TRUE(store.Store("a", "1"));
  EXPECT_TRUE(store.Store("a", "2"));
  EXPECT_TRUE(store.Store(G("张三"), G("密码")));
  EXPECT_EQ(store.Lookup("a"), "2");
  EXPECT_EQ(store.Lookup(G("张三")), G("密码"));
  store.SetAvailable(false);
  EXPECT_EQ(store.Lookup("a"), std::nullopt);
  EXPECT_FALSE(store.Store("a", "3"));
}

// The real store is tried in forked children whose environment names no bus or a private
// bus of the test's own, so that no test can ever reach the user's own keyring.

// Runs body in a child and returns its exit code, or -1 when it had to be killed after
// ten seconds.
template <typename Body>
int ExitCodeInChild(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  if (pid < 0) return -2;
  int status = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Sets up the environment, then checks that every call fails within bound: exit code 0,
// 2 when a call succeeded, 3 when the calls took too long.
template <typename SetEnvironment>
int ExitCodeOfCheckInChild(SetEnvironment setEnvironment, std::chrono::milliseconds bound,
                           std::chrono::milliseconds timeout = std::chrono::seconds(2)) {
  return ExitCodeInChild([&] {
    setEnvironment();
    SecretServicePasswordStore store(timeout);
    const auto start = Clock::now();
    const bool available = store.Available();
    const bool found = store.Lookup("user").has_value();
    const bool stored = store.Store("user", "password");
    const auto took = Clock::now() - start;
    if (available || found || stored) return 2;
    if (took > bound) return 3;
    return 0;
  });
}

TEST(SecretServicePasswordStore, WithoutASessionBusEveryCallFailsAtOnce) {
  velkor::testing::TempDir dir;
  const std::string runtime = dir.path().string();
  EXPECT_EQ(ExitCodeOfCheckInChild(
                [&] {
                  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
                  ::unsetenv("DISPLAY");  // no X11 autolaunch either way
                  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
                },
                std::chrono::milliseconds(500)),
            0);
}

TEST(SecretServicePasswordStore, WithADeadBusAddressEveryCallFailsAtOnce) {
  velkor::testing::TempDir dir;
  const std::string address = "unix:path=" + (dir.path() / "no-bus").string();
  EXPECT_EQ(ExitCodeOfCheckInChild([&] { ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1); },
                                   std::chrono::milliseconds(500)),
            0);
}

TEST(SecretServicePasswordStore, AnAutolaunchAddressIsNeverFollowed) {
  EXPECT_EQ(ExitCodeOfCheckInChild([] { ::setenv("DBUS_SESSION_BUS_ADDRESS", "autolaunch:", 1); },
                                   std::chrono::milliseconds(500)),
            0);
}

using velkor::testing::PrivateBus;
constexpr const char* kSessionPolicy = PrivateBus::kSessionPolicy;

TEST(SecretServicePasswordStore, ABusWithoutASecretServiceIsNotAStore) {
  if (!PrivateBus::Installed()) GTEST_SKIP() << "dbus-daemon is not installed";
  velkor::testing::TempDir dir;
  const PrivateBus bus(dir.path(), kSessionPolicy);
  ASSERT_TRUE(bus.started()) << "the private bus did not start";
  const std::string address = bus.address();
  EXPECT_EQ(ExitCodeOfCheckInChild([&] { ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1); },
                                   std::chrono::milliseconds(1500)),
            0);
}

// A bus that takes calls but never lets an answer through: each call ends at the timeout.
TEST(SecretServicePasswordStore, ABusThatNeverAnswersCostsNoMoreThanTheTimeout) {
  if (!PrivateBus::Installed()) GTEST_SKIP() << "dbus-daemon is not installed";
  velkor::testing::TempDir dir;
  const PrivateBus bus(dir.path(), "<policy context=\"default\"><allow send_destination=\"*\"/></policy>");
  ASSERT_TRUE(bus.started()) << "the private bus did not start";
  const std::string address = bus.address();
  EXPECT_EQ(ExitCodeOfCheckInChild([&] { ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1); },
                                   std::chrono::milliseconds(3 * 200 + 600), std::chrono::milliseconds(200)),
            0);
}

// The whole road through libsecret, against a Secret Service of the test's own.
TEST(SecretServicePasswordStore, KeepsAndFindsPasswordsInARunningService) {
  if (!PrivateBus::Installed()) GTEST_SKIP() << "dbus-daemon is not installed";
  velkor::testing::TempDir dir;
  const PrivateBus bus(dir.path(), kSessionPolicy);
  ASSERT_TRUE(bus.started()) << "the private bus did not start";
  const std::string address = bus.address();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t service = ::fork();
  if (service == 0) {
    ::close(ready[0]);
    ::_exit(testing::RunFakeSecretService(address, ready[1]));
  }
  ::close(ready[1]);
  pollfd wait{ready[0], POLLIN, 0};
  char byte = 0;
  const bool serving = ::poll(&wait, 1, 5000) == 1 && ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);

  const auto file = dir.path() / "Configuration.dll";
  const int code = !serving ? -3 : ExitCodeInChild([&] {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    SecretServicePasswordStore store(std::chrono::seconds(5));
    if (!store.Available()) return 10;
    if (store.Lookup(G("张三")).has_value()) return 11;
    if (!store.Store(G("张三"), G("旧密码"))) return 12;
    if (!store.Store(G("张三"), G("密码1"))) return 13;
    if (store.Lookup(G("张三")) != G("密码1")) return 14;
    if (store.Lookup("other").has_value()) return 15;
    if (store.Store(G("张三"), "\x81")) return 16;  // not GBK: cannot be kept faithfully
    if (store.Lookup(G("张三")) != G("密码1")) return 17;

    Settings s;
    s.userName = G("张三");
    s.password = G("新密码");
    s.takerAccount = "taker";
    const SaveResult saved = SaveSettings(file, s, store);
    if (!saved.written || saved.passwordInFile) return 20;
    if (ReadProfileString(file, gbk::kSection, G("密码")) != "") return 21;
    if (LoadSettings(file, store).password != G("新密码")) return 22;
    return 0;
  });
  ::kill(service, SIGTERM);
  int status = 0;
  ::waitpid(service, &status, 0);
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace velkor::settings
