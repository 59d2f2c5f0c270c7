// SPDX-License-Identifier: MIT
#include "notify/WebhookChannel.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>

#include "notify/NotificationJson.h"
#include "tools/notify-receiver/WebhookReceiver.h"

namespace velkor::notify {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Outcome = DeliveryResult::Outcome;

// Short connect and total timeouts keep a dead or hung receiver from stalling a test for long.
ChannelOptions QuickOptions() {
  ChannelOptions options;
  options.connectTimeout = 2s;
  options.totalTimeout = 5s;
  return options;
}

// Each test gets a freshly started receiver. A failed Start aborts the test in SetUp, before any
// channel is built.
class WebhookChannelTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_receiver.Start()); }
  receiver::WebhookReceiver m_receiver;
};

TEST_F(WebhookChannelTest, PostsTheJsonWithTheHeaderLineAndNothingOfThePlatform) {
  // The URL carries both a path and a query, and the header is one "Name: value" string. Both must
  // reach the receiver unchanged.
  WebhookChannel channel(m_receiver.Url("/hook?topic=velkor"), "Authorization: Bearer t0k3n", QuickOptions());
  const Notification won = MakeWon(TaskFacts{"A1001", "张三", "12.50", "2024-5-3 12:00:01"}, 183ms);
  const DeliveryResult result = channel.Deliver(won, {});
  EXPECT_EQ(result.outcome, Outcome::Delivered) << result.error;
  const auto requests = m_receiver.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const fake::RecordedRequest& r = requests[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/hook?topic=velkor");
  EXPECT_EQ(r.body, ToJson(won));
  // Beyond the configured header, the request carries the JSON content type and a Content-Length
  // equal to the body size. No Cookie or Expect header may be added.
  EXPECT_EQ(r.Header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(r.Header("Authorization"), "Bearer t0k3n");
  EXPECT_EQ(r.Header("Content-Length"), std::to_string(r.body.size()));
  EXPECT_FALSE(r.HasHeader("Cookie"));
  EXPECT_FALSE(r.HasHeader("Expect"));
}

TEST_F(WebhookChannelTest, WithoutAHeaderLineOnlyTheJsonGoes) {
  WebhookChannel channel(m_receiver.Url(), "", QuickOptions());
  // Deliver's result is used as a bool here; true means the test notification was delivered.
  EXPECT_TRUE(channel.Deliver(MakeTest(), {}));
  ASSERT_EQ(m_receiver.Requests().size(), 1u);
  EXPECT_FALSE(m_receiver.Requests()[0].HasHeader("Authorization"));
}

TEST_F(WebhookChannelTest, TheAnswerDecidesBetweenDoneLaterAndNever) {
  struct Case {
    int status;
    Outcome outcome;
  };
  // 2xx is delivered. 5xx, 429 and 408 are retried later. Other 4xx and 3xx are refused for good.
  // Every outcome other than delivery must carry "HTTP <status>" in its error text.
  const Case cases[] = {{200, Outcome::Delivered},  {204, Outcome::Delivered},  {500, Outcome::RetryLater},
                        {503, Outcome::RetryLater}, {429, Outcome::RetryLater}, {408, Outcome::RetryLater},
                        {404, Outcome::Refused},    {401, Outcome::Refused},    {307, Outcome::Refused}};
  WebhookChannel channel(m_receiver.Url(), "", QuickOptions());
  for (const Case& c : cases) {
    // AnswerWith sets the status the receiver answers with; the same channel object is reused for
    // all nine cases.
    m_receiver.AnswerWith(c.status);
    const DeliveryResult result = channel.Deliver(MakeTest(), {});
    EXPECT_EQ(result.outcome, c.outcome) << c.status;
    if (c.outcome != Outcome::Delivered) {
      EXPECT_NE(result.error.find("HTTP " + std::to_string(c.status)), std::string::npos) << result.error;
    }
  }
  // One request per delivery: the 307 was not followed.
  EXPECT_EQ(m_receiver.Requests().size(), std::size(cases));
}

TEST(WebhookChannel, OnlyHttpAndHttpsUrlsAreUsed) {
  // Covers non-HTTP schemes, a missing scheme, an empty host and a space in the host. Each is
  // rejected by IsWebhookUrl and also turned by Deliver into Refused rather than RetryLater. The
  // HTTPS case below shows the scheme is matched without regard to case.
  for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "smtp://127.0.0.1", "127.0.0.1/hook", "http://",
                          "http:///path", "http://exa mple.com/", "gopher://127.0.0.1:70/"}) {
    EXPECT_FALSE(IsWebhookUrl(url)) << url;
    WebhookChannel channel(url, "", QuickOptions());
    const DeliveryResult result = channel.Deliver(MakeTest(), {});
    EXPECT_EQ(result.outcome, Outcome::Refused) << url;
  }
  for (const char* url : {"http://127.0.0.1:8080/hook", "HTTPS://ntfy.sh/velkor", "https://h/p?q=1"}) {
    EXPECT_TRUE(IsWebhookUrl(url)) << url;
  }
}

TEST(WebhookChannel, HeaderLinesAreOneNameAndValue) {
  for (const char* line : {"Authorization: Bearer x", "X-Token:abc", "Title: 维柯"})
    EXPECT_TRUE(IsHeaderLine(line)) << line;
  // A header line needs a non-empty name without spaces and a colon, and no CR or LF anywhere, so
  // one line cannot add a second header. The value may be non-ASCII, and the space after the colon
  // is optional.
  for (const char* line : {"no colon", ": empty name", "Bad Name: x", "X: a\r\nHost: evil", "X: a\nY: b"}) {
    EXPECT_FALSE(IsHeaderLine(line)) << line;
  }
}

TEST(WebhookChannel, AClosedPortIsTriedAgainLater) {
  // A receiver is started and destroyed in its own scope to obtain a port with nobody listening. A
  // refused connection must be RetryLater with a non-empty error.
  int port = 0;
  {
    receiver::WebhookReceiver gone;
    ASSERT_TRUE(gone.Start());
    port = gone.port();
  }
  WebhookChannel channel("http://127.0.0.1:" + std::to_string(port) + "/hook", "", QuickOptions());
  const DeliveryResult result = channel.Deliver(MakeTest(), {});
  EXPECT_EQ(result.outcome, Outcome::RetryLater) << result.error;
  EXPECT_FALSE(result.error.empty());
}

TEST_F(WebhookChannelTest, AHungReceiverCostsNoMoreThanTheTimeOut) {
  m_receiver.Hang(true);
  ChannelOptions options = QuickOptions();
  // Hang makes the receiver hold the request unanswered. The 300 ms total timeout must end the
  // delivery well under 1.5 s, as RetryLater with the timeout text in the error.
  options.totalTimeout = 300ms;
  WebhookChannel channel(m_receiver.Url(), "", options);
  const auto start = Clock::now();
  const DeliveryResult result = channel.Deliver(MakeTest(), {});
  EXPECT_LT(Clock::now() - start, 1500ms);
  EXPECT_EQ(result.outcome, Outcome::RetryLater);
  EXPECT_NE(result.error.find("超时"), std::string::npos) << result.error;
}

TEST_F(WebhookChannelTest, AStopAbandonsAHungTransferAtOnce) {
  m_receiver.Hang(true);
  WebhookChannel channel(m_receiver.Url(), "", QuickOptions());
  std::stop_source stop;
  // Deliver runs on another thread so this one can wait until the request has reached the receiver
  // before stopping. The hung transfer must then end within 500 ms as Stopped, instead of running
  // to the 5 s timeout.
  auto delivery = std::async(std::launch::async, [&] { return channel.Deliver(MakeTest(), stop.get_token()); });
  ASSERT_TRUE(m_receiver.WaitForRequests(1, 5s));
  const auto start = Clock::now();
  stop.request_stop();
  ASSERT_EQ(delivery.wait_for(2s), std::future_status::ready);
  EXPECT_LT(Clock::now() - start, 500ms);
  EXPECT_EQ(delivery.get().outcome, Outcome::Stopped);
}

}  // namespace
}  // namespace velkor::notify
