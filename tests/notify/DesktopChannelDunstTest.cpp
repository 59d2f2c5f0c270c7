// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "DunstDaemon.h"
#include "notify/DesktopChannel.h"
#include "notify/DesktopNotice.h"
#include "support/PrivateBus.h"
#include "support/PrivateDisplay.h"
#include "support/TempDir.h"

// Desktop notifications shown by a real notification daemon (dunst) on a private bus and
// X display of the test's own, never the user's session.
namespace velkor::notify {
namespace {

using namespace std::chrono_literals;
using Outcome = DeliveryResult::Outcome;
using testing::DunstDaemon;
using testing::HistoryField;

class DesktopChannelDunstTest : public ::testing::Test {
 protected:
  // Bounds of the daemon's start and of each question to it; generous for a loaded machine.
  static constexpr std::chrono::milliseconds kStartTimeout = 15s;
  static constexpr std::chrono::milliseconds kAnswerTimeout = 10s;

  void SetUp() override {
    if (!velkor::testing::PrivateBus::Installed()) GTEST_SKIP() << "dbus-daemon is not installed";
    if (!velkor::testing::PrivateDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    if (!DunstDaemon::Installed()) GTEST_SKIP() << "dunst (with dunstctl, dbus-send, busctl) is not installed";
    m_bus = std::make_unique<velkor::testing::PrivateBus>(m_dir.path());
    ASSERT_TRUE(m_bus->started());
    m_display = std::make_unique<velkor::testing::PrivateDisplay>(kStartTimeout);
    ASSERT_TRUE(m_display->started());
    m_dunst = std::make_unique<DunstDaemon>(m_dir.path(), m_bus->address(), m_display->name());
    ASSERT_TRUE(m_dunst->WaitUntilServing(kStartTimeout)) << m_dunst->Log();
  }

  // Delivers notification through the channel, checks that dunst shows it, then closes it
  // into dunst's history and returns that history.
  std::string DeliverAndReadHistory(const Notification& notification) {
    ChannelOptions options;
    options.sessionBusAddress = m_bus->address();
    DesktopChannel channel(options);
    const DeliveryResult result = channel.Deliver(notification, {});
    EXPECT_EQ(result.outcome, Outcome::Delivered) << result.error;
    EXPECT_TRUE(m_dunst->WaitForCount("displayed", 1, kAnswerTimeout)) << m_dunst->Log();
    EXPECT_TRUE(m_dunst->Control({"close"}, kAnswerTimeout));
    EXPECT_TRUE(m_dunst->WaitForCount("history", 1, kAnswerTimeout)) << m_dunst->Log();
    return m_dunst->Control({"history"}, kAnswerTimeout).value_or("");
  }

  // Destroyed from the last: the daemon stops before its display and bus, the directory goes last.
  velkor::testing::TempDir m_dir;
  std::unique_ptr<velkor::testing::PrivateBus> m_bus;
  std::unique_ptr<velkor::testing::PrivateDisplay> m_display;
  std::unique_ptr<DunstDaemon> m_dunst;
};

using Strings = std::vector<std::string>;

TEST_F(DesktopChannelDunstTest, TheDaemonShowsTheWonTaskInChinese) {
  const Notification won = MakeWon(TaskFacts{"A1001", "张三", "12.50", "2024-5-3 12:00:01"}, 183ms);
  const std::string history = DeliverAndReadHistory(won);
  EXPECT_EQ(HistoryField(history, "summary"), Strings{"维柯抢任务：抢到任务"}) << history;
  EXPECT_EQ(HistoryField(history, "body"), Strings{won.text}) << history;
  EXPECT_EQ(HistoryField(history, "appname"), Strings{"维柯抢任务"}) << history;
}

TEST_F(DesktopChannelDunstTest, PageTextReachesADaemonWithoutMarkupUnchanged) {
  // dunst does not announce body markup, so the platform's words must arrive unescaped.
  const Notification refused = MakeRefusedByPlatform("<b>等级</b> & \"不足\"");
  const std::string history = DeliverAndReadHistory(refused);
  const std::string summary = "维柯抢任务：" + std::string(Title(refused.kind));
  EXPECT_EQ(HistoryField(history, "summary"), Strings{summary}) << history;
  EXPECT_EQ(HistoryField(history, "body"), Strings{refused.text}) << history;
}

// The tray's balloon as a notice: the next one takes the place of the one shown, and the
// notice is taken off the screen when the balloon's time is up.
TEST_F(DesktopChannelDunstTest, ANoticeReplacesTheOneShownAndClosesOffTheScreen) {
  ChannelOptions options;
  options.sessionBusAddress = m_bus->address();
  DesktopNotice first;
  first.summary = "任务提示";
  first.body = "第一个";
  first.icon = "dialog-information";
  first.expireMs = 60000;
  const DesktopNoticeResult shown = ShowDesktopNotice(first, options, {});
  ASSERT_EQ(shown.result.outcome, Outcome::Delivered) << shown.result.error;
  ASSERT_NE(shown.id, 0u);
  ASSERT_TRUE(m_dunst->WaitForCount("displayed", 1, kAnswerTimeout)) << m_dunst->Log();

  DesktopNotice second = first;
  second.body = "您接到一个任了，赶快去看看吧";
  second.replaces = shown.id;
  const DesktopNoticeResult replaced = ShowDesktopNotice(second, options, {});
  ASSERT_EQ(replaced.result.outcome, Outcome::Delivered) << replaced.result.error;
  EXPECT_EQ(replaced.id, shown.id);
  EXPECT_EQ(m_dunst->Control({"count", "displayed"}, kAnswerTimeout).value_or(""), "1\n");

  const DeliveryResult closed = CloseDesktopNotice(replaced.id, options, {});
  EXPECT_EQ(closed.outcome, Outcome::Delivered) << closed.error;
  EXPECT_TRUE(m_dunst->WaitForCount("displayed", 0, kAnswerTimeout)) << m_dunst->Log();
  const std::string history = m_dunst->Control({"history"}, kAnswerTimeout).value_or("");
  EXPECT_EQ(HistoryField(history, "body"), Strings{second.body}) << history;
  EXPECT_EQ(HistoryField(history, "appname"), Strings{"维柯抢任务"}) << history;
  // Closing a notice that is gone already asks nothing impossible.
  const DeliveryResult again = CloseDesktopNotice(replaced.id, options, {});
  EXPECT_EQ(again.outcome, Outcome::Delivered) << again.error;
}

TEST(DunstHistoryField, ReadsEveryNotificationsFieldAndDecodesEscapes) {
  const std::string json =
      "{\n\t\"type\" : \"aa{sv}\",\n\t\"data\" : [[\n"
      "\t\t{ \"body\" : { \"type\" : \"s\", \"data\" : \"一\\n\\\"二\\\" \\u0009\\\\\" },\n"
      "\t\t  \"summary\" : { \"type\" : \"s\", \"data\" : \"summary\" },\n"
      "\t\t  \"id\" : { \"type\" : \"i\", \"data\" : 2 } },\n"
      "\t\t{ \"summary\" : { \"type\" : \"s\", \"data\" : \"第二\" } }\n"
      "\t]]\n}\n";
  EXPECT_EQ(HistoryField(json, "body"), Strings{"一\n\"二\" \t\\"});
  EXPECT_EQ(HistoryField(json, "summary"), (Strings{"summary", "第二"}));
  EXPECT_EQ(HistoryField(json, "icon_path"), Strings{});
  EXPECT_EQ(HistoryField("{ \"type\" : \"aa{sv}\", \"data\" : [[]] }", "body"), Strings{});
  EXPECT_EQ(HistoryField("Failed to communicate with dunst", "body"), std::nullopt);
  EXPECT_EQ(HistoryField("{ \"body\" : { \"type\" : \"s\", \"data\" : \"cut", "body"), std::nullopt);
  EXPECT_EQ(HistoryField("{ \"body\" : { \"type\" : \"s\", \"data\" : \"\\uzz12\" } }", "body"), std::nullopt);
}

}  // namespace
}  // namespace velkor::notify
