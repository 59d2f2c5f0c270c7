// SPDX-License-Identifier: MIT
#include "platform/PaymentConfirmation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <string>
#include <thread>

#include "http/RequestEngine.h"
#include "support/RecordingWatch.h"
#include "text/Encoding.h"
#include "tools/fake-platform/FakePlatform.h"

namespace velkor::platform {
namespace {

using namespace std::chrono_literals;

std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

// One pay button as the my-tasks page shows it, with the id and the address as the quoted
// arguments of firmx.
std::string Button(const std::string& id, const std::string& address) {
  return "<input type=\"button\" value=\"pay\" onClick=\"firmx('" + id + "','" + address + "')\">\r\n";
}

class PaymentConfirmationTest : public ::testing::Test {
 protected:
  // Requests time out after 3 s. The client uses the platform's base URL and default exchange
  // figures, and reports to m_watch. m_platform, m_requests and m_watch are declared before
  // m_client, so they exist before the client is given them.
  PaymentConfirmationTest()
      : m_requests(http::RequestOptions{std::chrono::milliseconds(3000)}),
        m_client(m_requests, m_platform.baseUrl(), ExchangeFigures{}, m_watch) {}

  // The buyer account is read afresh for each confirmation.
  std::string Confirm(int shopArea = 2) {
    // The account callable returns GBK text padded with an ASCII and a full-width space, and the
    // POST bodies show both are trimmed. The returned string is the page answering the last
    // confirmation sent.
    return ConfirmPayment(m_client, shopArea, [] { return G(" 　小号甲 "); }, m_stop.get_token());
  }

  fake::FakePlatform m_platform;
  http::RequestEngine m_requests;
  velkor::testing::RecordingWatch m_watch;
  PlatformClient m_client;
  std::stop_source m_stop;
};

TEST_F(PaymentConfirmationTest, ConfirmsEveryButtonOfTheAreasPageInPageOrder) {
  const std::string myTasks = fake::FakePlatform::MyTasksTarget(2);
  // The my-tasks page is fetched from p_renwu, while the confirmations' Referer names k_renwu.
  ASSERT_EQ(myTasks, "/platform/p_renwu.asp?chuli=myrenwu&lei=?");
  m_platform.Script(myTasks,
                    fake::Answer{200, "<table>" + Button("7", "x.asp?id=7") + Button("8", "y.asp?id=8") + "</table>"});
  m_platform.Script("/platform/x.asp?id=7", fake::Answer{200, "first"});
  m_platform.Script("/platform/y.asp?id=8", fake::Answer{200, "second"});

  // Two buttons give two POSTs in page order, and Confirm returns the later answer's body.
  EXPECT_EQ(Confirm(), "second");

  const auto requests = m_platform.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, myTasks);
  EXPECT_EQ(requests[0].Header("Referer"), m_platform.baseUrl() + myTasks);
  const std::string referer = m_platform.baseUrl() + "/platform/k_renwu.asp?chuli=myrenwu&lei=?";
  const char* targets[] = {"/platform/x.asp?id=7", "/platform/y.asp?id=8"};
  for (int i = 0; i < 2; ++i) {
    // Index 0 is the my-tasks GET, so the confirmation POSTs start at index 1.
    const auto& post = requests[static_cast<std::size_t>(i) + 1];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.target, targets[i]);
    // The Referer is the Taobao my-tasks page for every area, and stands first.
    ASSERT_FALSE(post.headerLines.empty());
    EXPECT_EQ(post.Header("Referer"), referer);
    // Trimmed, not escaped: the GBK bytes as they are.
    EXPECT_EQ(post.body, "thexiaohao=" + G("小号甲"));
  }
}

TEST(ConfirmationAddresses, TakeTheLastQuotedArgumentOfEachButton) {
  // Only the last quoted argument of each firmx call is taken, in page order, across any markup
  // between buttons.
  EXPECT_EQ(ConfirmationAddresses(Button("7", "x.asp?id=7") + "<p>" + Button("8", "y.asp?id=8")),
            (std::vector<std::string>{"x.asp?id=7", "y.asp?id=8"}));
  // One argument only; a button never closed ends in an empty address.
  EXPECT_EQ(ConfirmationAddresses("onClick=\"firmx('only.asp')\""), std::vector<std::string>{"only.asp"});
  // An unclosed quote still yields an entry, with an empty address, rather than dropping the
  // button.
  EXPECT_EQ(ConfirmationAddresses("onClick=\"firmx('a','b.asp"), std::vector<std::string>{""});
  EXPECT_TRUE(ConfirmationAddresses("<p>no buttons</p>").empty());
}

TEST_F(PaymentConfirmationTest, NoShopAreaSendsNothing) {
  // Area 0 means no shop area: nothing is requested and the result is empty.
  EXPECT_EQ(Confirm(0), "");
  EXPECT_TRUE(m_platform.Requests().empty());
}

TEST_F(PaymentConfirmationTest, AButtonWhoseAddressHoldsWhiteSpaceIsSkipped) {
  // The first address holds spaces and CR LF that would spill into the request line. That button
  // is skipped, the second is confirmed, and only the GET and one POST arrive.
  m_platform.Script(fake::FakePlatform::MyTasksTarget(2),
                    fake::Answer{200, Button("1", "a.asp?id=1 HTTP/1.0\r\nX: y") + Button("2", "b.asp?id=2")});
  m_platform.Script("/platform/b.asp?id=2", fake::Answer{200, "ok"});
  EXPECT_EQ(Confirm(), "ok");
  const auto requests = m_platform.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].target, "/platform/b.asp?id=2");
}

TEST_F(PaymentConfirmationTest, AStopDuringTheFirstOfThreeConfirmationsSendsNoMore) {
  m_platform.Script(
      fake::FakePlatform::MyTasksTarget(2),
      fake::Answer{200, Button("1", "c.asp?id=1") + Button("2", "c.asp?id=2") + Button("3", "c.asp?id=3")});
  // The first confirmation is answered after 200 ms. The stopper waits until the GET and that POST
  // have arrived, then stops. The delayed answer is still returned, and buttons 2 and 3 are never
  // sent.
  fake::Answer slow{200, "one"};
  slow.delay = 200ms;
  m_platform.Script("/platform/c.asp?id=1", slow);
  std::thread stopper([this] {
    (void)m_platform.WaitForRequests(2, 2s);
    m_stop.request_stop();
  });
  EXPECT_EQ(Confirm(), "one");
  stopper.join();
  EXPECT_EQ(m_platform.Requests().size(), 2u);
}

TEST_F(PaymentConfirmationTest, AMyTasksPageThatIsNoPageConfirmsNothingAndIsSaidOnce) {
  // A 404 my-tasks page is not read even though it holds a button. Nothing is confirmed, and the
  // watch gets a single MyTasks call whose reason includes the status.
  m_platform.Script(fake::FakePlatform::MyTasksTarget(2), fake::Answer{404, Button("1", "c.asp?id=1")});
  EXPECT_EQ(Confirm(), "");
  EXPECT_EQ(m_platform.Requests().size(), 1u);
  const auto calls = m_watch.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].step, Step::MyTasks);
  EXPECT_EQ(calls[0].reason, G("平台应答无法识别（HTTP 404）"));
}

TEST_F(PaymentConfirmationTest, AConfirmationAnsweredTooManyRequestsIsNotSentAgain) {
  m_platform.Script(fake::FakePlatform::MyTasksTarget(2), fake::Answer{200, Button("1", "c.asp?id=1")});
  // A 429 on a confirmation is not retried: one POST arrives and the result is empty.
  m_platform.Script("/platform/c.asp?id=1", fake::Answer{429, "slow down"});
  EXPECT_EQ(Confirm(), "");
  EXPECT_EQ(m_platform.RequestsTo("/platform/c.asp").size(), 1u);
}

TEST_F(PaymentConfirmationTest, ConfirmsTheFakePlatformsWonTasks) {
  // The platform's own my-tasks page: buttons for the account's unpaid won tasks.
  fake::TaskSpec listing;
  listing.area = 2;
  const int id = m_platform.AddTask(listing);
  const auto task = m_platform.Tasks().front();
  ASSERT_EQ(task.id, id);
  EXPECT_NE(m_requests.Send(m_platform.baseUrl() + "/platform/" + task.listing.acceptPath, "POST", {},
                                   "thexiaohao=" + G("小号甲")).body,
            "");
  ASSERT_EQ(m_platform.WonTaskIds().size(), 1u);
  const std::string answer = Confirm();
  EXPECT_NE(answer.find(G("您已经支付成功，必须立刻通知对方回本平台 确认发货 处理")), std::string::npos);
  EXPECT_EQ(m_platform.PaidTaskIds(), std::vector<int>{id});
}

}  // namespace
}  // namespace velkor::platform
