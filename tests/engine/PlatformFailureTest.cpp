// SPDX-License-Identifier: MIT
// A platform that fails (no answer, a server error, a redirect loop) is not hammered, is
// reported once with the reason, and an accept it never answered is "unknown", not lost.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "EngineRun.h"
#include "grabbing/PublisherHistory.h"
#include "tools/fake-platform/FakePlatform.h"

namespace velkor::engine::testing {
namespace {

using fake::Answer;
using fake::FakePlatform;
using Kind = RecordingEvents::Kind;

const std::string kLogin(FakePlatform::kLoginTarget);

// An answer that comes long after any test has ended (the platform cuts it when it stops).
Answer Never() {
  Answer answer = Answer::Html("");
  answer.delay = 60s;
  return answer;
}

constexpr const char* kAccept = "/platform/k_jieshou.asp?id=77";

// The first list page shows one task whose accept gets the given answer; the next list
// page never comes, so that the task is claimed exactly once. Returns the task's log line.
std::string OneTaskThenSilence(FakePlatform& platform, Answer acceptAnswer) {
  fake::TaskSpec task;
  task.orderNumber = "VK00000077";
  task.publisher = "seller";
  task.acceptPath = "k_jieshou.asp?id=77";
  const std::string list = FakePlatform::ListTarget(1, 0, "2010621");
  platform.Script(list, Answer{200, fake::RenderListPage({task})});
  platform.Script(list, Never());
  platform.Script(kAccept, std::move(acceptAnswer));
  return G("姓名：seller 订单号：VK00000077 单保金额：50.00 发布时间：2010-6-21 9:05:00 发布状态：等待任务接手人");
}

TEST(PlatformFailure, ALoginAnsweredWithAServerErrorIsTriedAgainOnlyAfterAPause) {
  FakePlatform platform;
  for (int i = 0; i < 3; ++i) platform.Script(kLogin, Answer::Html("<html>Internal Server Error</html>", 500));
  EngineRun run(platform.baseUrl(), Scanning());
  run.work().OnStartClicked();
  ASSERT_TRUE(platform.WaitForRequests(2, 3s));
  const auto logins = platform.RequestsTo(kLogin);
  ASSERT_GE(logins.size(), 2u);
  EXPECT_GE(logins[1].arrival - logins[0].arrival, 450ms);
  run.work().RequestStop();
  ASSERT_TRUE(run.WaitIdle(5s));
  const auto logs = run.events().CallsOf(Kind::Log);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].text, G("连接平台失败：平台服务器错误（HTTP 500），0.5 秒后重试\r\n"));
  EXPECT_EQ(logs[0].colour, Colour::Red);
}

TEST(PlatformFailure, AnAcceptAnswered307IsSentOnceAndItsOutcomeIsUnknown) {
  FakePlatform platform;
  Answer again = Answer::Html("");
  again.status = 307;
  again.headerLines = {std::string("Location: ") + kAccept};
  const std::string line = OneTaskThenSilence(platform, again);
  for (int i = 0; i < 40; ++i) platform.Script(kAccept, again);
  EngineRun run(platform.baseUrl(), Scanning());
  run.work().OnStartClicked();
  ASSERT_TRUE(run.WaitForLog(G("接手结果未知：") + line + G("，请到平台核对\r\n")));
  run.work().RequestStop();
  ASSERT_TRUE(run.WaitIdle(5s));
  EXPECT_EQ(platform.RequestsTo(kAccept).size(), 1u);
  EXPECT_EQ(platform.RequestsTo(kLogin).size(), 1u);  // the platform did answer: no login again
}

// What the platform does with an accept that brings no answer.
struct NoAnswer {
  const char* name;
  Answer answer;
  friend void PrintTo(const NoAnswer& n, std::ostream* os) { *os << n.name; }
};

class AcceptWithoutAnswer : public ::testing::TestWithParam<NoAnswer> {};

TEST_P(AcceptWithoutAnswer, IsReportedUnknownInBothLogsAndLogsInAgain) {
  FakePlatform platform;
  const std::string line = OneTaskThenSilence(platform, GetParam().answer);
  auto s = Scanning("1");
  s.confirmPayment = true;
  EngineRun run(platform.baseUrl(), s);
  run.work().OnStartClicked();
  ASSERT_TRUE(run.WaitForLog(G("接手结果未知：")));
  ASSERT_TRUE(platform.WaitForRequests(6, 5s));  // login, clock, list, accept, login again, list
  run.work().RequestStop();
  ASSERT_TRUE(run.WaitIdle(5s));

  const std::string unknown = G("接手结果未知：") + line + G("，请到平台核对\r\n");
  int unknownLines = 0;
  for (const auto& c : run.events().CallsOf(Kind::Log)) {
    if (c.text != unknown) continue;
    ++unknownLines;
    EXPECT_EQ(c.colour, Colour::Red);
  }
  EXPECT_EQ(unknownLines, 1);
  EXPECT_EQ(run.LogLinesWith(G("此任务您抢的时候同时有：")), 0);
  const auto accepted = run.events().CallsOf(Kind::Accepted);
  ASSERT_EQ(accepted.size(), 1u);
  EXPECT_EQ(accepted[0].text, unknown);
  EXPECT_EQ(accepted[0].colour, Colour::Red);
  // Nothing of a win: no count, no announcement, no record, no payment confirmation.
  EXPECT_TRUE(run.events().CallsOf(Kind::GrabbedCount).empty());
  EXPECT_TRUE(run.events().CallsOf(Kind::Won).empty());
  EXPECT_EQ(run.engine().grabbedCount(), 0);
  grabbing::PublisherHistory saved(run.directory(), [] { return grabbing::LocalDate{2010, 6, 21}; });
  (void)saved.Load();
  EXPECT_EQ(saved.AcceptedFrom("seller"), 0);
  EXPECT_TRUE(platform.RequestsTo(FakePlatform::MyTasksTarget(1)).empty());
  // The platform may have forgotten the login: it is made again, once.
  EXPECT_EQ(platform.RequestsTo(kLogin).size(), 2u);
  EXPECT_EQ(platform.RequestsTo(kAccept).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, AcceptWithoutAnswer,
                         ::testing::Values(NoAnswer{"ConnectionClosed", Answer::Empty()},
                                           NoAnswer{"EmptyPage", Answer::Html("")}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velkor::engine::testing
