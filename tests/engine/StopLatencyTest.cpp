// SPDX-License-Identifier: MIT
// A stop ends the work within about a second whatever the platform does: requests under
// way are cut, pauses end, and only an accept already sent may finish, for a bounded time.
#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <string>

#include "EditSettings.h"
#include "EngineRun.h"
#include "support/RawServer.h"
#include "tools/fake-platform/FakePlatform.h"

namespace velkor::engine::testing {
namespace {

using fake::FakePlatform;
using Kind = RecordingEvents::Kind;
using velkor::testing::RawServer;

// Every stop in this file must end the work within this bound, as measured by StopAndTimeIt. The
// grace test is the exception: it allows the accept's grace plus this bound.
constexpr auto kPromptly = 1000ms;

// An answer that comes long after any test has ended (the platform cuts it when it stops).
fake::Answer Never(fake::Answer answer = fake::Answer::Lost()) {
  // Sixty seconds outlasts every five-second wait and the one-second stop bound here, so the
  // request is still under way when the stop comes. By default the late answer is a lost
  // connection.
  answer.delay = 60s;
  return answer;
}

// Finds the accept path that the platform listed for the task with this id and puts "/platform/"
// in front of it, giving the target to script. An id with no task gives an empty string.
std::string AcceptTargetOf(const FakePlatform& platform, int id) {
  for (const auto& t : platform.Tasks())
    if (t.id == id) return "/platform/" + t.listing.acceptPath;
  return {};
}

// The raw server counts each connection in heads, then holds it open without answering until it is
// stopped, so the login is under way when the stop is timed. The stop is measured only once
// exactly one connection has come in.
TEST(StopLatency, ALoginToAServerThatAcceptsAndNeverAnswersEndsPromptly) {
  std::atomic<int> heads{0};
  RawServer silent([&](RawServer::Socket, const std::string&, const std::atomic<bool>& stopping) {
    ++heads;
    RawServer::WaitUnlessStopping(stopping, 60s);
  });
  ASSERT_TRUE(silent.listening());
  EngineRun run(silent.baseUrl(), Scanning());
  run.work().OnStartClicked();
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (heads.load() == 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(heads.load(), 1);
  EXPECT_LT(run.StopAndTimeIt(), kPromptly);
  EXPECT_EQ(run.events().State(), WorkState::Idle);
  EXPECT_EQ(run.engine().lastWorkEnd(), WorkEnd::StoppedByUser);
}

struct HangingRequest {
  const char* name;
  std::string target;
  // This count includes the hanging request itself: the login is the first request (1), the clock
  // page the second (2) and the zone-0 list the third (3).
  std::size_t requestsBeforeIt;  // requests the platform has seen once this one is under way
  // Lets gtest print a parameter as its name alone.
  friend void PrintTo(const HangingRequest& r, std::ostream* os) { *os << r.name; }
};

class StopDuringARequest : public ::testing::TestWithParam<HangingRequest> {};

// Once the platform has seen requestsBeforeIt requests, the scripted one is the request under way.
// The stop must cut it within kPromptly and send nothing more, so the count of requests stays
// unchanged.
TEST_P(StopDuringARequest, EndsTheWorkPromptly) {
  FakePlatform platform;
  platform.Script(GetParam().target, Never());
  EngineRun run(platform.baseUrl(), Scanning());
  run.work().OnStartClicked();
  ASSERT_TRUE(platform.WaitForRequests(GetParam().requestsBeforeIt, 5s));
  EXPECT_LT(run.StopAndTimeIt(), kPromptly) << GetParam().name;
  EXPECT_EQ(run.events().State(), WorkState::Idle);
  EXPECT_EQ(platform.Requests().size(), GetParam().requestsBeforeIt);
}

// The name generator gives each case its own test name: login, clock or list.
INSTANTIATE_TEST_SUITE_P(EveryKindOfPage, StopDuringARequest,
                         ::testing::Values(HangingRequest{"login", std::string(FakePlatform::kLoginTarget), 1},
                                           HangingRequest{"clock", std::string(FakePlatform::kClockTarget), 2},
                                           HangingRequest{"list", FakePlatform::ListTarget(1, 0, "2010621"), 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The throttle page answers the first list request, the third request overall. The stop must end
// the long fixed pause that follows it before a second list request goes out.
TEST(StopLatency, TheFixedDelayAfterAThrottlePageIsAStoppablePause) {
  FakePlatform platform;
  platform.ScriptThrottle(FakePlatform::ListTarget(1, 0, "2010621"), 1);
  auto s = Scanning();
  s.delayEnabled = true;
  s.delaySeconds = "3600";  // 3600 x 20 ms here: 72 s
  EngineRun run(platform.baseUrl(), s);
  run.work().OnStartClicked();
  ASSERT_TRUE(platform.WaitForRequests(3, 5s));
  EXPECT_LT(run.StopAndTimeIt(), kPromptly);
  EXPECT_EQ(platform.RequestsTo("/platform/taobaoList.asp").size(), 1u);
}

// The accept is held for 300 ms and the stop comes while it is under way. The win must still be
// counted once and logged once, so the default grace outlasts a 300 ms answer.
TEST(StopLatency, AnAcceptAnsweredWithinItsGraceAfterTheStopStillCounts) {
  FakePlatform platform;
  fake::TaskSpec task;
  task.publisher = "seller";
  const int id = platform.AddTask(task);
  fake::Answer late = fake::Answer::Won();
  late.delay = 300ms;
  platform.Script(AcceptTargetOf(platform, id), late);
  EngineRun run(platform.baseUrl(), Scanning());
  run.work().OnStartClicked();
  ASSERT_TRUE(platform.WaitForRequests(4, 5s));  // login, clock, list, accept
  run.work().OnStartClicked();                   // Stop while the accept is under way
  ASSERT_TRUE(run.WaitIdle(5s));
  EXPECT_EQ(run.engine().grabbedCount(), 1);
  EXPECT_EQ(run.LogLinesWith(G("此任务乎合条件已经接手")), 1);
}

// The grace is set to 300 ms through the config hook and the accept never answers. The stop
// therefore takes at least about the grace (20 ms of slack is allowed) and less than the grace
// plus kPromptly. The cut accept is reported as unknown, once.
TEST(StopLatency, AnAcceptStillUnansweredAtTheEndOfItsGraceIsCutAndReportedUnknown) {
  FakePlatform platform;
  fake::TaskSpec task;
  task.publisher = "seller";
  const int id = platform.AddTask(task);
  platform.Script(AcceptTargetOf(platform, id), Never(fake::Answer::Won()));
  constexpr auto kGrace = 300ms;
  EngineRun run(platform.baseUrl(), Scanning(), [&](EngineConfig& config) { config.request.decisiveGrace = kGrace; });
  run.work().OnStartClicked();
  ASSERT_TRUE(platform.WaitForRequests(4, 5s));  // login, clock, list, accept
  const auto took = run.StopAndTimeIt();
  EXPECT_GE(took, kGrace - 20ms);
  EXPECT_LT(took, kGrace + kPromptly);
  EXPECT_EQ(run.LogLinesWith(G("接手结果未知：")), 1);
  EXPECT_EQ(run.events().CallsOf(Kind::Unknown).size(), 1u);
  EXPECT_EQ(run.LogLinesWith(G("连接平台失败")), 0);  // the stop's doing, not the platform's
  EXPECT_EQ(platform.Requests().size(), 4u);          // no login again after a stop
  EXPECT_EQ(run.engine().grabbedCount(), 0);
}

// 3601 is one second over the hour limit. The check runs when the work starts: one message, no
// request and back to idle.
TEST(FixedDelay, ADelayOfMoreThanAnHourIsRefusedWhenTheWorkStarts) {
  FakePlatform platform;
  auto s = Scanning();
  s.delayEnabled = true;
  s.delaySeconds = "3601";
  EngineRun run(platform.baseUrl(), s);
  run.work().OnStartClicked();
  ASSERT_TRUE(run.WaitIdle(5s));
  const auto messages = run.events().CallsOf(Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, G("信息："));
  EXPECT_EQ(messages[0].text, G("延迟不能超过3600秒（1小时），请改小后再开始工作。"));
  EXPECT_TRUE(platform.Requests().empty());
  EXPECT_EQ(run.events().State(), WorkState::Idle);

  // Unticked, the box does not count.
  EditSettings(run.settings(), [](settings::Settings& edited) { edited.delayEnabled = false; });
  // With the box unticked, the same 3601 no longer counts. The work reaches the list request (the
  // third) and stops promptly.
  run.work().OnStartClicked();
  ASSERT_TRUE(platform.WaitForRequests(3, 5s));
  EXPECT_LT(run.StopAndTimeIt(), kPromptly);
}

}  // namespace
}  // namespace velkor::engine::testing
