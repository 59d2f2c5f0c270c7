// SPDX-License-Identifier: MIT
// velkor-grab --test-notify as a user runs it: the real program, a run directory of the
// test's own, and a real webhook receiver on 127.0.0.1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramOutcome.h"
#include "notify/NotifySettings.h"
#include "settings/PasswordStore.h"
#include "support/TempDir.h"
#include "tools/notify-receiver/WebhookReceiver.h"

namespace velkor::cli {
namespace {

namespace fs = std::filesystem;

constexpr char kTestBody[] = "{\"event\":\"test\",\"text\":\"这是一条测试通知，收到说明设置正确。\"}";

class TestNotifyProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_webhook.Start());
    fs::create_directory(m_runtime);
  }

  void SaveChannels(const notify::NotifySettings& channels) {
    settings::MemoryPasswordStore none(false);
    const notify::NotifySaveResult saved =
        notify::SaveNotifySettings(m_home.path() / "Configuration.dll", channels, none);
    ASSERT_TRUE(saved.ok) << saved.error;
  }

  // No session bus at all, so no run can reach the user's own keyring or desktop.
  velkor::testing::ProgramOutcome TestNotify() {
    return velkor::testing::RunProgram(VELKOR_GRAB_PROGRAM, m_scratch.path(), {"--test-notify"},
                                       {"VELKOR_HOME=" + m_home.path().string(), "HOME=" + m_scratch.path().string(),
                                        "XDG_RUNTIME_DIR=" + m_runtime.string()});
  }

  receiver::WebhookReceiver m_webhook;
  velkor::testing::TempDir m_home;
  velkor::testing::TempDir m_scratch;
  fs::path m_runtime = m_scratch.path() / "runtime";
};

TEST_F(TestNotifyProgramTest, AReceiverThatTakesItExitsZero) {
  notify::NotifySettings channels;
  // As the README sets up ntfy: a query that asks the receiver to show only "text".
  channels.webhookUrl = m_webhook.Url("/hook") + "?tpl=1&m=%7B%7B.text%7D%7D";
  channels.webhookHeader = "Title: velkor";
  SaveChannels(channels);

  const velkor::testing::ProgramOutcome outcome = TestNotify();
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "测试通知已发出：Webhook。\n");
  const auto requests = m_webhook.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/hook?tpl=1&m=%7B%7B.text%7D%7D");
  EXPECT_EQ(requests[0].Header("Title"), "velkor");
  EXPECT_EQ(requests[0].body, kTestBody);
}

TEST_F(TestNotifyProgramTest, AFailingReceiverExitsOneAndSaysWhy) {
  m_webhook.AnswerWith(500);
  notify::NotifySettings channels;
  channels.webhookUrl = m_webhook.Url("/hook");
  SaveChannels(channels);

  const velkor::testing::ProgramOutcome outcome = TestNotify();
  EXPECT_EQ(outcome.status, 1) << outcome.err;
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err.rfind("velkor-grab: 测试通知发送失败。Webhook：", 0), 0u) << outcome.err;
  EXPECT_NE(outcome.err.find("接收方回答 HTTP 500"), std::string::npos) << outcome.err;
  EXPECT_EQ(m_webhook.Requests().size(), 1u);  // once: a test is never retried
}

TEST_F(TestNotifyProgramTest, NoChannelAtAllExitsOne) {
  const velkor::testing::ProgramOutcome outcome = TestNotify();
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("没有设置任何通知方式。"), std::string::npos) << outcome.err;
}

}  // namespace
}  // namespace velkor::cli
