// SPDX-License-Identifier: MIT
// The headless run notifying through the channels of its settings file, against the fake
// platform and a real webhook receiver on 127.0.0.1.
#include <gtest/gtest.h>

#include <csignal>

#include <atomic>
#include <chrono>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "HeadlessRunFixture.h"
#include "cli/HeadlessRun.h"
#include "cli/RunNotifications.h"
#include "cli/TerminalEvents.h"
#include "engine/NotifyingEvents.h"
#include "grabbing/DateStamp.h"
#include "grabbing/TaskRecord.h"
#include "notify/Channels.h"
#include "notify/NotifySettings.h"
#include "settings/SettingsFile.h"
#include "support/RecordingClockSetter.h"
#include "support/TempDir.h"
#include "text/Encoding.h"
#include "tools/fake-platform/FakePlatform.h"
#include "tools/notify-receiver/WebhookReceiver.h"

namespace velkor::cli {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How many times needle stands in haystack.
std::size_t Count(const std::string& haystack, const std::string& needle) {
  std::size_t n = 0;
  // Each search resumes just past the previous match, so matches never overlap: "aa" stands twice
  // in "aaaa", not three times.
  for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + needle.size())) ++n;
  return n;
}

// Every test here starts from the fixture's "demo" settings and one task on the fake platform. The
// target count of one means the run wins that task and then ends by itself.
class HeadlessNotificationsTest : public HeadlessRunTest {
 protected:
  void SetUp() override {
    // Start is asserted first. A receiver that could not listen would otherwise make every request
    // check below fail for the wrong reason.
    ASSERT_TRUE(m_webhook.Start());
    SaveConfiguration(Saved("demo"));

    fake::TaskSpec task;
    // These task fields come back word for word in the webhook body matched by the regex below, so
    // changing one means changing that pattern too.
    task.orderNumber = "VK20100621";
    task.publisher = "张三";
    task.deposit = "12.50";
    task.publishTime = "2010-6-21 9:05:00";
    m_platform.AddTask(task);
    m_platform.SetClockText("2010-6-21 9:05:00");
  }

  // The section "通知" as the window's dialog saves it, with no secret store: all in the file.
  void SaveChannels(const notify::NotifySettings& channels) {
    settings::MemoryPasswordStore none(false);
    const notify::NotifySaveResult saved = notify::SaveNotifySettings(SettingsFile(), channels, none);
    // A fatal assertion here only returns from this helper. After a failed save the test goes on,
    // and the missing channel then shows up as a wrong request count.
    ASSERT_TRUE(saved.ok) << saved.error;
  }

  // Runs with default runner options and a stop wait that never asks to stop. The run therefore
  // ends only on its own, and just the notification options vary between tests.
  int Run(const RunNotifications& notifications) { return HeadlessRunTest::Run({}, NoStop(), notifications); }

  receiver::WebhookReceiver m_webhook;
};

TEST_F(HeadlessNotificationsTest, AWonTaskArrivesAtTheWebhookOfTheSettingsBeforeTheRunReturns) {
  notify::NotifySettings channels;
  channels.webhookUrl = m_webhook.Url("/hook");
  channels.webhookHeader = "Authorization: Bearer t0k3n";
  SaveChannels(channels);

  ASSERT_EQ(Run({}), kExitWorkEnded) << m_err.str();
  ASSERT_EQ(m_platform.WonTaskIds().size(), 1u);
  // The end of the run waited for them: no waiting here.
  const auto requests = m_webhook.Requests();
  // Two requests, in the order the run produced its events: the won task first, then reaching the
  // target.
  ASSERT_EQ(requests.size(), 2u) << m_err.str();
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/hook");
  EXPECT_EQ(requests[0].Header("Authorization"), "Bearer t0k3n");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/json; charset=utf-8");
  // The two captured groups are reaction_ms in the JSON and the milliseconds inside the text. With
  // reaction_ms 37, the body matches only if the text also says 37.
  const std::regex won(
      R"(\{"event":"won","order":"VK20100621","publisher":"张三","deposit":"12.50","published":"2010-6-21 9:05:00",)"
      R"("reaction_ms":([0-9]+),"text":"抢到任务：订单号 VK20100621，发布人 张三，担保金 12.50 元，)"
      R"(发布时间 2010-6-21 9:05:00，用时 ([0-9]+) 毫秒。"\})");
  std::smatch fields;
  // regex_match needs the whole body to fit the pattern, so an extra field or a reordered field
  // fails as surely as a missing one.
  ASSERT_TRUE(std::regex_match(requests[0].body, fields, won)) << requests[0].body;
  EXPECT_EQ(fields[1], fields[2]);
  EXPECT_EQ(requests[1].body, "{\"event\":\"target_reached\",\"text\":\"已达到设定的任务数，自动停止扫描。\"}");
  // The configured channel is named on standard error. With both deliveries answered, no failure
  // line appears.
  EXPECT_NE(m_err.str().find("velkor-grab: 通知渠道：Webhook\n"), std::string::npos) << m_err.str();
  EXPECT_EQ(m_err.str().find("通知未能送达"), std::string::npos) << m_err.str();
  // The token is the receiver's, never the terminal's.
  EXPECT_EQ(m_out.str().find("t0k3n"), std::string::npos);
  EXPECT_EQ(m_err.str().find("t0k3n"), std::string::npos);
}

TEST_F(HeadlessNotificationsTest, AReceiverThatRefusesCostsOneLineAndNeverTheWork) {
  // The receiver refuses with 404, so both notifications fail to deliver while the grabbing itself
  // goes on untouched.
  m_webhook.AnswerWith(404);
  notify::NotifySettings channels;
  channels.webhookUrl = m_webhook.Url("/missing");
  SaveChannels(channels);

  EXPECT_EQ(Run({}), kExitWorkEnded) << m_err.str();
  EXPECT_EQ(m_platform.WonTaskIds().size(), 1u);
  // The end-of-work line and the exit status show that failed deliveries changed neither the
  // outcome nor the output.
  EXPECT_NE(m_out.str().find("您已经达到您规定的任务数了!!\n"), std::string::npos) << m_out.str();
  EXPECT_EQ(m_webhook.Requests().size(), 2u);
  // Both refused, one line: the channel's quiet spell covers the second.
  EXPECT_EQ(Count(m_err.str(), "velkor-grab: 通知未能送达（Webhook）："), 1u) << m_err.str();
}

TEST_F(HeadlessNotificationsTest, AHungReceiverHoldsTheEndOfTheRunOnlyForTheBound) {
  // The receiver holds requests without answering, so a delivery never completes and the end of
  // the run has to give up on it.
  m_webhook.Hang(true);
  notify::NotifySettings channels;
  channels.webhookUrl = m_webhook.Url("/hook");
  SaveChannels(channels);

  RunNotifications notifications;
  // The bound of 300 ms is what the final message prints as 0.3 seconds. The 5 s limit below sits
  // far above it, yet still catches an unbounded wait.
  notifications.drainBound = 300ms;
  const auto start = Clock::now();
  EXPECT_EQ(Run(notifications), kExitWorkEnded) << m_err.str();
  EXPECT_LT(Clock::now() - start, 5s);
  EXPECT_EQ(m_platform.WonTaskIds().size(), 1u);
  // At least one held request shows the delivery really reached the receiver, so the run was
  // waiting on a send under way, not on nothing.
  EXPECT_GE(m_webhook.HeldCount(), 1);
  EXPECT_NE(m_err.str().find("velkor-grab: 有通知在 0.3 秒内没能发出，不再等待\n"),
            std::string::npos)
      << m_err.str();
}

// No section is saved here, so the run has no channels at all.
TEST_F(HeadlessNotificationsTest, WithoutTheSectionNothingIsSentAndNothingIsSaid) {
  ASSERT_EQ(Run({}), kExitWorkEnded) << m_err.str();
  EXPECT_EQ(m_webhook.Requests().size(), 0u);
  EXPECT_EQ(m_err.str().find("notifications"), std::string::npos) << m_err.str();
}

// The wait at the end of a run, on its own: a notifier whose only receiver never answers.
class LastNotificationsTest : public ::testing::Test {
 protected:
  // Every test in this class begins with exactly one won-task notification sent and held by a
  // receiver that never answers.
  void SetUp() override {
    ASSERT_TRUE(m_webhook.Start());
    m_webhook.Hang(true);
    notify::NotifySettings channels;
    channels.webhookUrl = m_webhook.Url("/hook");
    m_notifying.Replace(notify::MakeNotifier(channels, nullptr), 5min);
    grabbing::TaskRecord task;
    task.orderNumber = "VK1";
    m_notifying.TaskWon(task, 5ms);
    // Waiting until the receiver holds the request ensures the delivery is in flight before any
    // test starts WaitForLastNotifications.
    ASSERT_TRUE(m_webhook.WaitForHeld(1, 10s));
  }

  std::ostringstream m_out;
  std::ostringstream m_err;
  TerminalEvents m_terminal{m_out, m_err, false};
  receiver::WebhookReceiver m_webhook;
  // Members are constructed in declaration order, so m_notifying must stay declared after
  // m_terminal, which it is built from. It is also destroyed before the receiver.
  engine::NotifyingEvents m_notifying{m_terminal};
};

TEST_F(LastNotificationsTest, AStopRequestEndsTheWaitWithItsSignal) {
  std::atomic<int> looks{0};
  // The stop check is called repeatedly during the wait. SIGTERM on the third call, and exactly
  // three calls in all, show that the wait polls for stops and returns at once with the signal it
  // got.
  const StopRequestWait stopOnThirdLook = [&](std::chrono::milliseconds) { return ++looks == 3 ? SIGTERM : 0; };
  const auto start = Clock::now();
  EXPECT_EQ(WaitForLastNotifications(m_notifying, 60s, stopOnThirdLook, m_err), SIGTERM);
  EXPECT_LT(Clock::now() - start, 5s);
  EXPECT_EQ(looks.load(), 3);
  EXPECT_EQ(m_err.str(), "velkor-grab: 不再等待尚未发出的通知，立即停止\n");
}

TEST_F(LastNotificationsTest, WithoutAStopTheWaitEndsAtTheBound) {
  const StopRequestWait never = [](std::chrono::milliseconds) { return 0; };
  const auto start = Clock::now();
  // With no stop asked, the wait returns 0 only after the full 250 ms, since the held delivery
  // never finishes.
  EXPECT_EQ(WaitForLastNotifications(m_notifying, 250ms, never, m_err), 0);
  const auto took = Clock::now() - start;
  EXPECT_GE(took, 250ms);
  EXPECT_LT(took, 5s);
  EXPECT_NE(m_err.str().find("秒内没能发出，不再等待"), std::string::npos) << m_err.str();
}

TEST_F(LastNotificationsTest, NothingLeftEndsTheWaitAtOnce) {
  // Releasing the hang lets the held request be answered. Once the receiver has recorded it,
  // nothing is outstanding, so even a 60 s bound returns 0 at once with nothing printed.
  m_webhook.Hang(false);
  ASSERT_TRUE(m_webhook.WaitForRequests(1, 10s));
  const StopRequestWait never = [](std::chrono::milliseconds) { return 0; };
  EXPECT_EQ(WaitForLastNotifications(m_notifying, 60s, never, m_err), 0);
  EXPECT_EQ(m_err.str(), "");
}

}  // namespace
}  // namespace velkor::cli
