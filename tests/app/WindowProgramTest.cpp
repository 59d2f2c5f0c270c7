// SPDX-License-Identifier: MIT
// The window program itself: a logout's SIGTERM, Ctrl-C in the terminal that started it, or
// that terminal closing ends it as its close button does, with status 0.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "settings/RunDirectoryLock.h"
#include "support/RunningProgram.h"
#include "support/TempDir.h"
#include "tools/fake-platform/FakePlatform.h"

namespace velkor::app::testing {
namespace {

using namespace std::chrono_literals;

// Waits until the program holds its run directory, which it takes after it has set up
// its answer to the stop signals.
bool WaitUntilItHoldsTheRunDirectory(const std::filesystem::path& directory, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < end) {
    if (std::filesystem::exists(directory / settings::RunDirectoryLock::kFileName)) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

TEST(WindowProgram, AStopSignalEndsItAsItsCloseDoesWithStatusZero) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    velkor::testing::TempDir dir;
    fake::FakePlatform platform;
    platform.SetClockText("no time here");  // a program under test never sets the clock
    const std::filesystem::path home = dir.path() / "home";
    std::filesystem::create_directories(home / "run");
    velkor::testing::RunningProgram program(
        VELKOR_GRABBER_PROGRAM,
        {"QT_QPA_PLATFORM=offscreen", "VELKOR_HOME=" + dir.path().string(),
         "VELKOR_PLATFORM_URL=" + platform.baseUrl(), "HOME=" + home.string(),
         "XDG_RUNTIME_DIR=" + (home / "run").string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
         "XDG_DATA_HOME=" + (home / "data").string(), "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"},
        dir.path() / "err");
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(WaitUntilItHoldsTheRunDirectory(dir.path(), 20s)) << signal;
    program.Signal(signal);
    const std::optional<int> status = program.WaitForExit(10s);
    ASSERT_TRUE(status) << "still running 10 s after signal " << signal;
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
    EXPECT_EQ(WEXITSTATUS(*status), 0) << signal;
  }
}

}  // namespace
}  // namespace velkor::app::testing
