// SPDX-License-Identifier: MIT
// The events with notifications on top, over recording events and a notifier with a
// recording channel, with a short unreachable time.
#include "engine/NotifyingEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

#include "support/RecordingChannel.h"
#include "support/RecordingEvents.h"
#include "text/Encoding.h"

namespace velkor::engine {
namespace {

using namespace std::chrono_literals;
using notify::NotificationKind;
using testing::ChannelRecord;
using testing::RecordingEvents;
using testing::RecordingNotifier;
using Clock = std::chrono::steady_clock;

std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

constexpr auto kUnreachableAfter = 80ms;
constexpr auto kBound = 5s;

grabbing::TaskRecord Task() {
  grabbing::TaskRecord task;
  task.orderNumber = "VK20100621";
  task.publisher = G("张三");
  task.deposit = "12.50";
  task.publishTime = "2010-6-21 9:05:00";
  task.status = G("等待任务接手人");
  return task;
}

class NotifyingEventsTest : public ::testing::Test {
 protected:
  RecordingEvents m_frontEnd;
  std::shared_ptr<ChannelRecord> m_record = std::make_shared<ChannelRecord>();
  NotifyingEvents m_events{m_frontEnd, RecordingNotifier(m_record), kUnreachableAfter};
};

TEST_F(NotifyingEventsTest, EveryEventGoesOnToTheFrontEndUnchanged) {
  const grabbing::TaskRecord task = Task();
  m_events.AppendLog(G("一行\r\n"), Colour::Violet);
  m_events.AppendAccepted(G("已接\r\n"), Colour::Red);
  m_events.WorkStateChanged(WorkState::Working);
  m_events.GrabbedCountChanged(3);
  m_events.ShowMessage(G("信息："), G("你的用户名错误！"));
  m_events.TaskWon(task, 183ms);
  m_events.ReportProblem(G("问题\r\n"));
  m_events.AcceptOutcomeUnknown(task);
  m_events.PlatformUnreachable(G("连接被拒绝"));
  m_events.PlatformReachable(1500ms);
  m_events.WorkEnded(WorkEnd::TargetReached);

  using Kind = RecordingEvents::Kind;
  const auto calls = m_frontEnd.Calls();
  ASSERT_EQ(calls.size(), 11u);
  const std::vector<Kind> kinds{Kind::Log,         Kind::Accepted,  Kind::State,   Kind::GrabbedCount,
                                Kind::Message,     Kind::Won,       Kind::Problem, Kind::Unknown,
                                Kind::Unreachable, Kind::Reachable, Kind::Ended};
  for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(calls[i].kind, kinds[i]) << "call " << i;
  EXPECT_EQ(calls[0].text, G("一行\r\n"));
  EXPECT_EQ(calls[0].colour, Colour::Violet);
  EXPECT_EQ(calls[1].text, G("已接\r\n"));
  EXPECT_EQ(calls[2].state, WorkState::Working);
  EXPECT_EQ(calls[3].count, 3);
  EXPECT_EQ(calls[4].title, G("信息："));
  EXPECT_EQ(calls[4].text, G("你的用户名错误！"));
  EXPECT_EQ(calls[5].task, task);
  EXPECT_EQ(calls[5].reaction, 183ms);
  EXPECT_EQ(calls[6].text, G("问题\r\n"));
  EXPECT_EQ(calls[7].task, task);
  EXPECT_EQ(calls[8].text, G("连接被拒绝"));
  EXPECT_EQ(calls[9].downFor, 1500ms);
  EXPECT_EQ(calls[10].end, WorkEnd::TargetReached);
}

TEST_F(NotifyingEventsTest, AWonTaskIsPostedWithItsFactsInUtf8AndTheReaction) {
  m_events.TaskWon(Task(), 183ms);
  ASSERT_TRUE(m_record->WaitForCount(1, kBound));
  const notify::Notification won = m_record->deliveries()[0].notification;
  EXPECT_EQ(won.kind, NotificationKind::Won);
  ASSERT_TRUE(won.task.has_value());
  EXPECT_EQ(won.task->orderNumber, "VK20100621");
  EXPECT_EQ(won.task->publisher, "张三");
  EXPECT_EQ(won.task->deposit, "12.50");
  EXPECT_EQ(won.task->publishTime, "2010-6-21 9:05:00");
  EXPECT_EQ(won.reactionMs, 183);
  EXPECT_EQ(won.text, notify::MakeWon(*won.task, 183ms).text);
}

TEST_F(NotifyingEventsTest, AnAcceptWithoutAnswerIsPostedAsUnknown) {
  m_events.AcceptOutcomeUnknown(Task());
  ASSERT_TRUE(m_record->WaitForCount(1, kBound));
  const notify::Notification unknown = m_record->deliveries()[0].notification;
  EXPECT_EQ(unknown.kind, NotificationKind::OutcomeUnknown);
  ASSERT_TRUE(unknown.task.has_value());
  EXPECT_EQ(unknown.task->publisher, "张三");
  EXPECT_FALSE(unknown.reactionMs.has_value());
}

// Only the automatic stops are news; the user's own stop and a failed start are not.
TEST_F(NotifyingEventsTest, EachEndOfTheWorkPostsItsStopOrNothing) {
  struct Case {
    WorkEnd why;
    std::optional<NotificationKind> posted;
  };
  const Case cases[] = {
      {WorkEnd::StoppedByUser, std::nullopt},
      {WorkEnd::TargetReached, NotificationKind::TargetReached},
      {WorkEnd::LoginRefused, std::nullopt},
      {WorkEnd::LoginNotReady, std::nullopt},
      {WorkEnd::PlatformRefused, NotificationKind::RefusedByPlatform},
      {WorkEnd::ReloginRefused, NotificationKind::ReloginRefused},
      {WorkEnd::SettingsRefused, std::nullopt},
      {WorkEnd::Failed, std::nullopt},
  };
  std::vector<NotificationKind> expected;
  for (const Case& c : cases) {
    m_events.WorkEnded(c.why);
    if (c.posted) expected.push_back(*c.posted);
  }
  // A won task after them all marks the end: everything posted before it has arrived.
  m_events.TaskWon(Task(), 1ms);
  expected.push_back(NotificationKind::Won);
  ASSERT_TRUE(m_record->WaitForCount(expected.size(), kBound));
  EXPECT_EQ(m_record->kinds(), expected);
}

TEST_F(NotifyingEventsTest, ARefusalByThePlatformCarriesThePlatformsWords) {
  m_events.WorkStateChanged(WorkState::LoggingIn);
  m_events.PlatformRefusedUser(G("您的等级积分小于100，不能接手此任务"));
  // The log's wording is the front end's; a red line that ends the same way carries nothing.
  m_events.AppendLog(G("重新登录被平台拒绝：您的密码错误！软件自动停止扫描.....\r\n"), Colour::Red);
  m_events.WorkEnded(WorkEnd::PlatformRefused);
  ASSERT_TRUE(m_record->WaitForCount(1, kBound));
  const notify::Notification refused = m_record->deliveries()[0].notification;
  EXPECT_EQ(refused.kind, NotificationKind::RefusedByPlatform);
  EXPECT_EQ(refused.text, notify::MakeRefusedByPlatform("您的等级积分小于100，不能接手此任务").text);

  // A later run's refusal without its words says nothing of the earlier ones.
  m_events.WorkStateChanged(WorkState::LoggingIn);
  m_events.WorkEnded(WorkEnd::PlatformRefused);
  ASSERT_TRUE(m_record->WaitForCount(2, kBound));
  EXPECT_EQ(m_record->deliveries()[1].notification.text, notify::MakeRefusedByPlatform("").text);
}

TEST_F(NotifyingEventsTest, APlatformSilentForTheSetTimeIsToldWithoutAnotherEventAndItsReturnAfter) {
  const auto start = Clock::now();
  m_events.PlatformUnreachable(G("连接被拒绝"));
  ASSERT_TRUE(m_record->WaitForCount(1, kBound)) << "no word although the platform stayed silent";
  const auto told = m_record->deliveries()[0];
  EXPECT_EQ(told.notification.kind, NotificationKind::Unreachable);
  EXPECT_GE(told.when - start, kUnreachableAfter);

  m_events.PlatformReachable(300ms);
  ASSERT_TRUE(m_record->WaitForCount(2, kBound));
  EXPECT_EQ(m_record->deliveries()[1].notification.kind, NotificationKind::Reachable);
}

// A spell shorter than the set time says nothing: neither its end nor, later, its start.
// The next, long spell is told once, counted from its own start.
TEST_F(NotifyingEventsTest, AShortSpellOrOneEndedWithTheWorkSaysNothing) {
  for (const bool endedByTheWork : {false, true}) {
    m_events.PlatformUnreachable(G("连接被拒绝"));
    if (endedByTheWork) {
      m_events.WorkEnded(WorkEnd::StoppedByUser);
    } else {
      m_events.PlatformReachable(10ms);
    }
  }
  const auto longSpell = Clock::now();
  m_events.PlatformUnreachable(G("连接超时"));
  ASSERT_TRUE(m_record->WaitForCount(1, kBound));
  const auto deliveries = m_record->deliveries();
  EXPECT_EQ(deliveries[0].notification.kind, NotificationKind::Unreachable);
  EXPECT_GE(deliveries[0].when - longSpell, kUnreachableAfter);
  // A further failure of the same spell neither restarts nor repeats it.
  m_events.PlatformUnreachable(G("连接超时"));
  m_events.PlatformReachable(1s);
  ASSERT_TRUE(m_record->WaitForCount(2, kBound));
  EXPECT_EQ(m_record->kinds(), (std::vector{NotificationKind::Unreachable, NotificationKind::Reachable}));
}

TEST_F(NotifyingEventsTest, ANewNotifierTakesOverAndItsUnreachableTimeAppliesToTheSpellUnderWay) {
  // Taken before the spell begins, so that the spell's own start is never earlier.
  const auto spell = Clock::now();
  m_events.PlatformUnreachable(G("连接被拒绝"));
  auto second = std::make_shared<ChannelRecord>();
  // Replaced from another thread, as the window's dialog does, with a longer time.
  std::thread([&] { m_events.Replace(RecordingNotifier(second), 4 * kUnreachableAfter); }).join();
  m_events.TaskWon(Task(), 5ms);
  ASSERT_TRUE(second->WaitForCount(2, kBound));
  // On a loaded machine the won task may come after the longer time: the order is not the point.
  std::vector<NotificationKind> kinds = second->kinds();
  std::sort(kinds.begin(), kinds.end());
  std::vector<NotificationKind> expected{NotificationKind::Won, NotificationKind::Unreachable};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(kinds, expected);
  const std::vector<ChannelRecord::Delivery> deliveries = second->deliveries();
  const auto unreachable = std::find_if(deliveries.begin(), deliveries.end(), [](const auto& d) {
    return d.notification.kind == NotificationKind::Unreachable;
  });
  ASSERT_NE(unreachable, deliveries.end());
  EXPECT_GE(unreachable->when - spell, 4 * kUnreachableAfter);
  EXPECT_TRUE(m_record->deliveries().empty());

  // Without a notifier the events still go on, and nothing is posted anywhere.
  m_events.Replace(nullptr, kUnreachableAfter);
  m_events.TaskWon(Task(), 5ms);
  EXPECT_EQ(m_frontEnd.CallsOf(RecordingEvents::Kind::Won).size(), 2u);
  EXPECT_TRUE(m_events.Drain(kBound));
}

// A receiver that never answers holds its channel's thread, never the engine's.
TEST_F(NotifyingEventsTest, PostingNeverWaitsForAHungChannel) {
  m_record->Hang();
  m_events.TaskWon(Task(), 1ms);
  ASSERT_TRUE(m_record->WaitForCount(1, kBound));
  auto sent = std::async(std::launch::async, [&] {
    for (int i = 0; i < 500; ++i) {
      m_events.TaskWon(Task(), 1ms);
      m_events.AcceptOutcomeUnknown(Task());
    }
  });
  ASSERT_EQ(sent.wait_for(kBound), std::future_status::ready) << "an event waited for the hung channel";
  EXPECT_EQ(m_record->hangingNow(), 1);
  EXPECT_EQ(m_frontEnd.CallsOf(RecordingEvents::Kind::Won).size(), 501u);
  EXPECT_FALSE(m_events.Drain(50ms));
}

}  // namespace
}  // namespace velkor::engine
