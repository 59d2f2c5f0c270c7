// SPDX-License-Identifier: MIT
#include "notify/TestNotification.h"

#include <gtest/gtest.h>

#include "notify/NotificationJson.h"
#include "support/TempDir.h"
#include "tools/notify-receiver/WebhookReceiver.h"

namespace velkor::notify {
namespace {

using namespace std::chrono_literals;

// Builds options that cap each send at five seconds and point the session bus at a path under a
// temporary directory where no bus listens. The desktop channel therefore always fails to connect.
ChannelOptions Options() {
  ChannelOptions options;
  options.totalTimeout = 5s;
  // No session bus for the desktop part: the test never reaches the user's desktop.
  velkor::testing::TempDir dir;
  options.sessionBusAddress = "unix:path=" + (dir.path() / "no-bus").string();
  return options;
}

TEST(SendTestNotification, SaysWhenNothingIsSet) {
  // Default settings turn on no channel, so the result is a failure with the nothing-set message
  // and nothing is attempted.
  const TestNotificationResult result = SendTestNotification(NotifySettings{}, Options());
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "没有设置任何通知方式。");
}

TEST(SendTestNotification, RefusesSettingsThatCannotWorkBeforeSendingAnything) {
  NotifySettings s;
  // A file URL fails the webhook check, so the whole result fails and its message is prefixed with
  // the Webhook channel's name.
  s.webhookUrl = "file:///etc/passwd";
  const TestNotificationResult result = SendTestNotification(s, Options());
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.message.starts_with("「Webhook」")) << result.message;
}

TEST(SendTestNotification, SendsTheTestThroughEachChannelAndNamesEveryFailure) {
  receiver::WebhookReceiver receiver;
  ASSERT_TRUE(receiver.Start());
  NotifySettings s;
  s.webhookUrl = receiver.Url();
  // With only the webhook set, exactly one request arrives. Its body equals the JSON of
  // MakeTest(), so the test notification is the one the channel serializes.
  TestNotificationResult result = SendTestNotification(s, Options());
  EXPECT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.message, "测试通知已发出：Webhook。");
  ASSERT_EQ(receiver.Requests().size(), 1u);
  EXPECT_EQ(receiver.Requests()[0].body, ToJson(MakeTest()));

  s.desktop = true;
  // Desktop now fails for want of a bus. The message leads with that failure and ends by listing
  // the channel that did send, and the receiver's count rising from one to two shows the webhook
  // was still tried.
  result = SendTestNotification(s, Options());
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.message.starts_with("测试通知发送失败。桌面通知：连接不上桌面会话总线")) << result.message;
  EXPECT_TRUE(result.message.ends_with("（已发出：Webhook）")) << result.message;
  EXPECT_EQ(receiver.Requests().size(), 2u) << "a failing channel does not keep the others from trying";
}

}  // namespace
}  // namespace velkor::notify
