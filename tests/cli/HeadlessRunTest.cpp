// SPDX-License-Identifier: MIT
#include "cli/HeadlessRun.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "grabbing/DateStamp.h"
#include "settings/SettingsFile.h"
#include "support/RecordingClockSetter.h"
#include "support/TempDir.h"
#include "text/Encoding.h"
#include "tools/fake-platform/FakePlatform.h"

namespace velkor::cli {
namespace {

using namespace std::chrono_literals;

std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

settings::Settings Saved(const char* user) {
  settings::Settings s;
  s.userName = G(user);
  s.password = G("demo123");
  s.takerAccount = "buyer";
  s.shopArea = 1;
  s.zones = {true, false, false, false};
  s.praiseNowText = true;
  s.depositMin = "0";
  s.depositMax = "1000";
  s.targetCount = "1";
  s.perPublisherLimit = "1";
  return s;
}

class HeadlessRunTest : public ::testing::Test {
 protected:
  void SaveConfiguration(const settings::Settings& s) {
    const settings::SaveResult saved = settings::SaveSettings(m_dir.path() / "Configuration.dll", s);
    ASSERT_TRUE(saved.written) << saved.error;
  }

  int Run(const RunnerOptions& options, const StopRequestWait& waitForStop = NoStop()) {
    engine::EngineConfig config;
    config.runDirectory = m_dir.path();
    config.baseUrl = m_platform.baseUrl();
    config.request.timeout = 3000ms;
    config.pacing.throttlePause = 20ms;
    config.pacing.perDelaySecond = 10ms;
    return RunHeadless(options, config, false, m_passwords, m_clock, waitForStop, m_out, m_err);
  }

  static StopRequestWait NoStop() {
    return [](std::chrono::milliseconds timeout) {
      std::this_thread::sleep_for(std::min(timeout, std::chrono::milliseconds(5)));
      return false;
    };
  }

  testing::TempDir m_dir;
  fake::FakePlatform m_platform;
  settings::MemoryPasswordStore m_passwords{false};
  testing::RecordingClockSetter m_clock;
  std::ostringstream m_out;
  std::ostringstream m_err;
};

TEST_F(HeadlessRunTest, ARefusedLoginExitsOneWithThePlatformsReason) {
  SaveConfiguration(Saved("nobody"));
  EXPECT_EQ(Run({}), kExitLoginFailed);
  EXPECT_NE(m_err.str().find("你的用户名错误！"), std::string::npos) << m_err.str();
  EXPECT_TRUE(m_clock.Times().empty());
  EXPECT_EQ(m_platform.Requests().size(), 1u);
}

TEST_F(HeadlessRunTest, AWorkThatReachesItsTargetExitsZeroAndPrintsTheLog) {
  fake::TaskSpec task;
  task.publisher = "seller";
  m_platform.AddTask(task);
  m_platform.SetClockText("2010-6-21 9:05:00");
  SaveConfiguration(Saved("demo"));
  EXPECT_EQ(Run({}), kExitWorkEnded);
  const std::string out = m_out.str();
  EXPECT_NE(out.find("准备就绪，开始扫描。。。。\n"), std::string::npos) << out;
  EXPECT_NE(out.find("此任务乎合条件已经接手\n继续扫描......\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[已接任务] 姓名：seller"), std::string::npos) << out;
  EXPECT_NE(out.find("您已经达到您规定的任务数了!!\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b["), std::string::npos);  // not a terminal: plain text
  ASSERT_EQ(m_clock.Times().size(), 1u);
  EXPECT_EQ(m_platform.WonTaskIds().size(), 1u);
}

TEST_F(HeadlessRunTest, AStopRequestEndsTheWorkAndExitsZero) {
  auto s = Saved("demo");
  s.targetCount = "5";
  SaveConfiguration(s);
  std::atomic<int> waits{0};
  const StopRequestWait stopSoon = [&](std::chrono::milliseconds) {
    std::this_thread::sleep_for(2ms);
    return ++waits == 20;
  };
  EXPECT_EQ(Run({}, stopSoon), kExitWorkEnded);
  EXPECT_NE(m_err.str().find("stopping"), std::string::npos);
  EXPECT_FALSE(m_platform.RequestsTo("/platform/taobaoList.asp").empty());
}

TEST_F(HeadlessRunTest, DelayTurnsOnFixedDelayPacing) {
  auto s = Saved("demo");
  s.targetCount = "5";
  s.zones = {true, true, false, false};
  SaveConfiguration(s);
  m_platform.ScriptThrottle(fake::FakePlatform::ListTarget(1, 0, grabbing::DateStamp()), 1);
  RunnerOptions options;
  options.delaySeconds = "5";  // 5 x 10 ms in this test
  std::atomic<bool> stop{false};
  std::thread stopper([&] {
    (void)m_platform.WaitForRequests(4, 5s);
    stop = true;
  });
  const StopRequestWait waitForStop = [&](std::chrono::milliseconds) {
    std::this_thread::sleep_for(2ms);
    return stop.load();
  };
  EXPECT_EQ(Run(options, waitForStop), kExitWorkEnded);
  stopper.join();
  const auto lists = m_platform.RequestsTo("/platform/taobaoList.asp");
  ASSERT_GE(lists.size(), 2u);
  // Fixed delay: the throttled zone is not fetched again; the next zone follows the wait.
  EXPECT_EQ(lists[1].target, "/platform/taobaoList.asp?looklei=1");
  EXPECT_GE(lists[1].arrival - lists[0].arrival, 50ms);
}

// The program itself, end to end: only what sets no clock.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(VelkorGrabProgram, HelpExitsZero) {
  testing::TempDir dir;
  const std::string command = std::string(VELKOR_GRAB_PROGRAM) + " --help > " + (dir.path() / "out").string() + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(ReadFile(dir.path() / "out").find("Usage: velkor-grab"), std::string::npos);
}

TEST(VelkorGrabProgram, UnknownArgumentExitsTwo) {
  const std::string command = std::string(VELKOR_GRAB_PROGRAM) + " --bogus > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST_F(HeadlessRunTest, TheProgramExitsOneOnARefusedLogin) {
  SaveConfiguration(Saved("nobody"));
  // The program sets the real clock after a login; this one must be refused whatever
  // the platform's accounts are.
  m_platform.Script(std::string(fake::FakePlatform::kLoginTarget), fake::Answer::WrongName());
  const std::string command = "VELKOR_HOME=" + m_dir.path().string() + " VELKOR_PLATFORM_URL=" + m_platform.baseUrl() +
                              " " + VELKOR_GRAB_PROGRAM + " > " + (m_dir.path() / "out").string() + " 2> " +
                              (m_dir.path() / "err").string();
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(ReadFile(m_dir.path() / "err").find("你的用户名错误！"), std::string::npos);
  // One login request, and no clock page: nothing could set the clock.
  const auto requests = m_platform.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, fake::FakePlatform::kLoginTarget);
}

}  // namespace
}  // namespace velkor::cli
