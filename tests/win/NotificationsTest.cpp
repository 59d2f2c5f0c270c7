// SPDX-License-Identifier: MIT
// The window's notifications: the section 通知 of the settings file read at start, a won
// task sent through its webhook, and a delivery the webhook refuses said in the activity
// log as the program's own notice line.
// The receiver brings Winsock, which must come before <windows.h>.
#include "tools/notify-receiver/WebhookReceiver.h"

#include <gtest/gtest.h>

#include <chrono>

#include "WindowTestSupport.h"
#include "engine/NotifyingEvents.h"
#include "notify/NotifySettings.h"
#include "win/WideText.h"
#include "win/WindowNotifications.h"

namespace velkor::win::testing {
namespace {

using namespace std::chrono_literals;

TEST(WindowNotifications, AWonTaskReachesTheSavedWebhookAndARefusedDeliveryIsANoticeLine) {
  receiver::WebhookReceiver hook;
  ASSERT_TRUE(hook.Start());
  WindowFixture fixture;
  settings::MemoryPasswordStore secrets;
  notify::NotifySettings channels;
  channels.webhookUrl = hook.Url();
  ASSERT_TRUE(notify::SaveNotifySettings(fixture.settingsFile(), channels, secrets));

  engine::EngineEvents window;  // what the window shows of the events is tested elsewhere
  engine::NotifyingEvents notifying(window);
  WindowNotifications notifications(*fixture.window, notifying, fixture.settingsFile(), secrets);
  grabbing::TaskRecord task;
  task.publisher = "seller_a";
  task.orderNumber = "20100621001";
  task.deposit = "50.00";
  notifying.TaskWon(task, 5ms);
  ASSERT_TRUE(hook.WaitForRequests(1, 10s));
  EXPECT_NE(hook.Requests().front().body.find("20100621001"), std::string::npos) << hook.Requests().front().body;

  hook.AnswerWith(404);  // refused: not worth another try
  notifying.TaskWon(task, 5ms);
  HWND log = fixture.Control(ControlId::ActivityLog);
  ASSERT_TRUE(PumpUntil([log] { return !LogText(log).empty(); }, 10s));
  EXPECT_EQ(LogText(log), L"通知未能送达（Webhook）：接收方回答 HTTP 404\r");
  EXPECT_EQ(FormatAt(log, 0).crTextColor, static_cast<COLORREF>(engine::Colour::Notice));
}

}  // namespace
}  // namespace velkor::win::testing
