// SPDX-License-Identifier: MIT
#include "cli/HeadlessRun.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "HeadlessRunFixture.h"

namespace velkor::cli {
namespace {

using namespace std::chrono_literals;

TEST_F(HeadlessRunTest, ARefusedLoginExitsOneWithThePlatformsReason) {
  SaveConfiguration(Saved("nobody"));
  EXPECT_EQ(Run({}), kExitLoginFailed);
  EXPECT_NE(m_err.str().find("你的用户名错误！"), std::string::npos) << m_err.str();
  EXPECT_TRUE(m_clock.Instants().empty());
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
  ASSERT_EQ(m_clock.Instants().size(), 1u);
  EXPECT_EQ(m_platform.WonTaskIds().size(), 1u);
}

// A full disk: the won task's record cannot be written. Said once on standard error when the
// save fails, once more at the end with what stays unsaved, and the exit status says so.
TEST_F(HeadlessRunTest, RecordsThatCouldNotBeSavedEndTheRunWithStatusFive) {
  fake::TaskSpec task;
  task.publisher = "seller";
  m_platform.AddTask(task);
  std::ofstream(m_dir.path() / "LOG") << "x";  // the directory LOG cannot be made
  SaveConfiguration(Saved("demo"));
  EXPECT_EQ(Run({}), kExitHistoryUnsaved);
  EXPECT_EQ(m_platform.WonTaskIds().size(), 1u);
  const std::string err = m_err.str();
  const auto count = [&](const std::string& piece) {
    int n = 0;
    for (std::size_t at = err.find(piece); at != std::string::npos; at = err.find(piece, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("发布人记录保存失败："), 1) << err;
  EXPECT_EQ(count("工作结束时仍有 1 条发布人记录未能保存到 " + (m_dir.path() / "LOG" / "20100621.XML").string()), 1)
      << err;
  EXPECT_EQ(m_out.str().find("发布人记录"), std::string::npos);
}

TEST_F(HeadlessRunTest, AStopRequestEndsTheWorkAndExitsZero) {
  auto s = Saved("demo");
  s.targetCount = "5";
  SaveConfiguration(s);
  std::atomic<int> waits{0};
  const StopRequestWait stopSoon = [&](std::chrono::milliseconds) {
    std::this_thread::sleep_for(2ms);
    return ++waits == 20 ? SIGTERM : 0;
  };
  EXPECT_EQ(Run({}, stopSoon), kExitWorkEnded);
  EXPECT_NE(m_err.str().find("正在停止"), std::string::npos);
  EXPECT_FALSE(m_platform.RequestsTo("/platform/taobaoList.asp").empty());
}

TEST_F(HeadlessRunTest, DelayTurnsOnFixedDelayPacing) {
  auto s = Saved("demo");
  s.targetCount = "5";
  s.zones = {true, true, false, false};
  SaveConfiguration(s);
  m_platform.ScriptThrottle(fake::FakePlatform::ListTarget(1, 0, "2010621"), 1);
  RunnerOptions options;
  options.pacing = PacingChoice{PacingMode::Fixed, "5"};  // 5 x 10 ms in this test
  std::atomic<bool> stop{false};
  std::thread stopper([&] {
    (void)m_platform.WaitForRequests(4, 5s);
    stop = true;
  });
  std::atomic<bool> asked{false};
  const StopRequestWait waitForStop = [&](std::chrono::milliseconds) {
    std::this_thread::sleep_for(2ms);
    return stop.load() && !asked.exchange(true) ? SIGTERM : 0;
  };
  EXPECT_EQ(Run(options, waitForStop), kExitWorkEnded);
  stopper.join();
  const auto lists = m_platform.RequestsTo("/platform/taobaoList.asp");
  ASSERT_GE(lists.size(), 2u);
  // Fixed delay: the throttled zone is not fetched again; the next zone follows the wait.
  EXPECT_EQ(lists[1].target, "/platform/taobaoList.asp?looklei=1");
  EXPECT_GE(lists[1].arrival - lists[0].arrival, 50ms);
}

TEST_F(HeadlessRunTest, ARefusalByThePlatformExitsThree) {
  fake::TaskSpec task;
  task.publisher = "seller";
  m_platform.AddTask(task, fake::AcceptOutcome::Refused);
  SaveConfiguration(Saved("demo"));
  EXPECT_EQ(Run({}), 3);
  EXPECT_NE(m_out.str().find("软件自动停止扫描....."), std::string::npos) << m_out.str();
}

// The program itself, end to end: only what sets no clock.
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

TEST_F(VelkorGrabRun, SigtermDuringALoginThatNeverAnswersExitsAtOnce) {
  SaveConfiguration(Saved("demo"));
  m_platform.Script(std::string(fake::FakePlatform::kLoginTarget), Never(fake::Answer::LoggedIn()));
  auto program = Start();
  ASSERT_TRUE(m_platform.WaitForRequests(1, 5s));
  const auto signalledAt = std::chrono::steady_clock::now();
  program->Signal(SIGTERM);
  const std::optional<int> status = program->WaitForExit(3s);
  ASSERT_TRUE(status) << "still running 3 s after SIGTERM";
  EXPECT_LT(std::chrono::steady_clock::now() - signalledAt, 1500ms);
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST_F(VelkorGrabRun, ASecondSigtermExitsAtOnceWith143WhileAnAcceptIsUnderWay) {
  fake::TaskSpec task;
  task.publisher = "seller";
  const int id = m_platform.AddTask(task);
  std::string accept;
  for (const auto& t : m_platform.Tasks())
    if (t.id == id) accept = "/platform/" + t.listing.acceptPath;
  m_platform.Script(accept, Never(fake::Answer::Won()));
  SaveConfiguration(Saved("demo"));
  auto program = Start();
  // Login, three tries of the clock page (it shows no time here), list, accept.
  ASSERT_TRUE(m_platform.WaitForRequests(6, 8s));
  ASSERT_EQ(m_platform.Requests().back().target, accept);
  program->Signal(SIGTERM);
  // The accept already sent may still bring its answer: the first stop waits for it.
  EXPECT_FALSE(program->WaitForExit(300ms));
  program->Signal(SIGTERM);
  const std::optional<int> status = program->WaitForExit(2s);
  ASSERT_TRUE(status) << "still running 2 s after the second SIGTERM";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 143);
  // A run ended at once still ends with its figures: the one list page before the accept.
  const std::string err = ReadFile(m_dir.path() / "err");
  const std::size_t summary = err.find("velkor-grab: 本次统计：运行 ");
  ASSERT_NE(summary, std::string::npos) << err;
  EXPECT_NE(err.find(" | 轮询 1次 ", summary), std::string::npos) << err;
}

TEST_F(VelkorGrabRun, AClosedStandardOutputEndsTheRunCleanly) {
  fake::TaskSpec task;
  task.publisher = "seller";
  m_platform.AddTask(task);
  auto s = Saved("demo");
  s.publisherBlacklist = "seller";
  SaveConfiguration(s);
  auto program = Start();
  ASSERT_TRUE(program->ReadLine(5s));
  program->CloseOutput();  // `velkor-grab | head -n 1`
  task.orderNumber = "VK99999999";
  m_platform.AddTask(task);  // news to print
  const std::optional<int> status = program->WaitForExit(5s);
  ASSERT_TRUE(status) << "still running after its output was closed";
  ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

}  // namespace
}  // namespace velkor::cli
