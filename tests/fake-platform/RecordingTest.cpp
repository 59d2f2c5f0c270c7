// SPDX-License-Identifier: MIT
// The recording core: requests are recorded from the raw bytes (header order, spelling,
// exact body), with the connection that carried them; scripted answers are served in order.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "RawClient.h"
#include "tools/fake-platform/FakePlatform.h"

namespace velkor::fake {
namespace {

using namespace std::chrono_literals;
using testing::RawClient;

// The GET uses mixed-case header names and blanks inside a value, and the POST uses a lowercase
// method and a body with a zero byte, so any normalising by the recorder shows up as a mismatch.
TEST(RecordingTest, KeepsHeaderOrderSpellingAndExactBodyOnOneConnection) {
  FakePlatform platform;
  ASSERT_TRUE(platform.listening());
  RawClient client(platform.port());
  ASSERT_TRUE(client.connected());

  const std::string get =
      "GET /platform/taobaoList.asp?looklei=1 HTTP/1.1\r\n"
      "Host: 127.0.0.1\r\n"
      "Accept: image/gif, */*\r\n"
      "referer: http://127.0.0.1/platform/taobaoList.asp?looklei=1\r\n"
      "Accept-Language: zh-cn\r\n"
      "X-Zed:   spaced value \r\n"
      "\r\n";
  // GBK bytes of 张三, a percent sign and a zero byte in the body, sent as they are.
  static constexpr char kBody[] = "thexiaohao=\xD5\xC5\xC8\xFD%&x=\0y";
  // sizeof counts the array's closing NUL, so subtracting one keeps the embedded zero byte and the
  // bytes after it; building the string from the pointer alone would stop at that zero byte.
  const std::string body(kBody, sizeof(kBody) - 1);
  const std::string post =
      "post /platform/pjieshou.asp?id=3 HTTP/1.1\r\n"
      "Host: 127.0.0.1\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\n"
      "Content-Length: " + std::to_string(body.size()) + "\r\n"
      "\r\n" + body;

  // Taken before the first exchange, so the recorded arrival times can be checked to fall after
  // it.
  const auto before = std::chrono::steady_clock::now();
  const auto r1 = client.Exchange(get);
  ASSERT_TRUE(r1.complete);
  EXPECT_EQ(r1.status, 200);
  const auto r2 = client.Exchange(post);
  ASSERT_TRUE(r2.complete) << r2.head;

  const auto requests = platform.Requests();
  ASSERT_EQ(requests.size(), 2u);
  const auto& a = requests[0];
  EXPECT_EQ(a.method, "GET");
  EXPECT_EQ(a.target, "/platform/taobaoList.asp?looklei=1");
  const std::vector<std::string> expected = {
      "Host: 127.0.0.1", "Accept: image/gif, */*", "referer: http://127.0.0.1/platform/taobaoList.asp?looklei=1",
      "Accept-Language: zh-cn", "X-Zed:   spaced value "};
  // headerLines keeps each line exactly as sent, including the three spaces after the X-Zed colon
  // and the trailing space.
  EXPECT_EQ(a.headerLines, expected);
  // Header looks up the name regardless of case and trims the value, so "   spaced value " comes
  // back as "spaced value".
  EXPECT_EQ(a.Header("REFERER"), "http://127.0.0.1/platform/taobaoList.asp?looklei=1");
  EXPECT_EQ(a.Header("x-zed"), "spaced value");
  EXPECT_TRUE(a.HasHeader("accept-language"));
  EXPECT_FALSE(a.HasHeader("Cookie"));
  // An absent header reads as an empty string, so only HasHeader tells it apart from a header sent
  // with an empty value.
  EXPECT_EQ(a.Header("Cookie"), "");
  EXPECT_TRUE(a.body.empty());
  EXPECT_GE(a.arrival, before);

  const auto& b = requests[1];
  EXPECT_EQ(b.method, "post");  // as sent, though httplib only knows "POST"
  EXPECT_EQ(b.target, "/platform/pjieshou.asp?id=3");
  EXPECT_EQ(b.body, body);
  // Path drops the query: "/platform/pjieshou.asp?id=3" gives "/platform/pjieshou.asp".
  EXPECT_EQ(b.Path(), "/platform/pjieshou.asp");
  EXPECT_GE(b.arrival, a.arrival);

  // Both requests went through one RawClient, so a shared id shows the connection stayed open; the
  // second client below must get a different id.
  EXPECT_EQ(a.connectionId, b.connectionId);  // kept alive
  RawClient other(platform.port());
  ASSERT_TRUE(other.Exchange(get).complete);
  ASSERT_EQ(platform.Requests().size(), 3u);
  EXPECT_NE(platform.Requests()[2].connectionId, a.connectionId);
}

TEST(RecordingTest, PipelinedRequestsAreRecordedApart) {
  FakePlatform platform;
  RawClient client(platform.port());
  const std::string one = "GET /platform/a.asp HTTP/1.1\r\nHost: x\r\nX-N: 1\r\n\r\n";
  const std::string two = "POST /platform/b.asp HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc";
  // Both requests go out in one write, so the server must split them at the end of the first
  // header block and take exactly three body bytes for the second by its Content-Length.
  client.Send(one + two);
  EXPECT_TRUE(client.Read().complete);
  EXPECT_TRUE(client.Read().complete);
  const auto requests = platform.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].headerLines, (std::vector<std::string>{"Host: x", "X-N: 1"}));
  EXPECT_EQ(requests[0].body, "");
  EXPECT_EQ(requests[1].target, "/platform/b.asp");
  EXPECT_EQ(requests[1].body, "abc");
}

TEST(RecordingTest, ScriptedAnswersAreUsedInOrderAndMatchByPathWithoutQuery) {
  FakePlatform platform;
  Answer first = Answer::Html("<p>一</p>");
  first.headerLines.push_back("Set-Cookie: a=b; path=/platform/");
  // The key with a query matches only that exact target, while the bare path key matches any query
  // on that path.
  platform.Script("/platform/x.asp?id=1", first);
  platform.Script("/platform/x.asp", Answer::Html("<p>二</p>", 500));
  platform.ScriptThrottle("/platform/x.asp?id=1", 1);
  // The two answers and the throttle page are counted as three queued scripts.
  EXPECT_EQ(platform.PendingScripts(), 3u);

  RawClient client(platform.port());
  auto r = client.Exchange("GET /platform/x.asp?id=1 HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(r.complete);
  EXPECT_EQ(r.body, "<p>\xD2\xBB</p>");  // GBK of 一
  EXPECT_NE(r.head.find("Set-Cookie: a=b; path=/platform/"), std::string::npos);
  EXPECT_NE(r.head.find("Content-Type: text/html; charset=gb2312"), std::string::npos);

  // The only entries keyed with a query are for id=1, so id=2 falls to the path-only entry and
  // gets its 500.
  r = client.Exchange("GET /platform/x.asp?id=2 HTTP/1.1\r\nHost: x\r\n\r\n");  // path-only key
  EXPECT_EQ(r.status, 500);
  // The one script left for id=1 is the throttle, which answers with the platform's refusal text.
  r = client.Exchange("GET /platform/x.asp?id=1 HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_NE(r.body.find("\xCF\xB5\xCD\xB3\xBE\xDC\xBE\xF8"), std::string::npos);  // 系统拒绝
  EXPECT_EQ(platform.PendingScripts(), 0u);
  // Once every script is used, requests go to the platform's own handling, which gives 404 for
  // this path.
  r = client.Exchange("GET /platform/x.asp?id=1 HTTP/1.1\r\nHost: x\r\n\r\n");  // back to the platform
  EXPECT_EQ(r.status, 404);
}

TEST(RecordingTest, CloseWithoutAnswerGivesAnEmptyAnswerAndIsStillRecorded) {
  FakePlatform platform;
  platform.Script("/platform/k_jieshou.asp", Answer::Empty());
  RawClient client(platform.port());
  // The script key has no query, yet it matches the target with "?id=5", and the full target is
  // what gets recorded.
  const auto r = client.Exchange("GET /platform/k_jieshou.asp?id=5 HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_FALSE(r.complete);
  EXPECT_TRUE(r.closedByServer);
  EXPECT_TRUE(r.head.empty());
  ASSERT_EQ(platform.Requests().size(), 1u);
  EXPECT_EQ(platform.Requests()[0].target, "/platform/k_jieshou.asp?id=5");
}

TEST(RecordingTest, DelayHoldsTheAnswerBack) {
  FakePlatform platform;
  Answer slow = Answer::Html("late");
  slow.delay = 150ms;
  platform.Script("/platform/slow.asp", slow);
  RawClient client(platform.port());
  const auto start = std::chrono::steady_clock::now();
  client.Send("GET /platform/slow.asp HTTP/1.1\r\nHost: x\r\n\r\n");
  // The request is recorded at once, before the answer.
  EXPECT_TRUE(platform.WaitForRequests(1, 1000ms));
  const auto r = client.Read();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(r.complete);
  EXPECT_EQ(r.body, "late");
  // elapsed is measured from before Send, so it must cover the whole 150 ms delay.
  EXPECT_GE(elapsed, 150ms);
}

TEST(RecordingTest, StopsPromptlyWithIdleConnectionsAndPendingDelays) {
  const auto start = std::chrono::steady_clock::now();
  {
    FakePlatform platform;
    Answer slow = Answer::Html("never");
    slow.delay = 60s;
    platform.Script("/platform/slow.asp", slow);
    RawClient idle(platform.port());
    ASSERT_TRUE(idle.Exchange("GET /platform/a.asp HTTP/1.1\r\nHost: x\r\n\r\n").complete);
    RawClient waiting(platform.port());
    waiting.Send("GET /platform/slow.asp HTTP/1.1\r\nHost: x\r\n\r\n");
    // Waiting for both requests makes sure the slow one is inside its delay when teardown starts.
    ASSERT_TRUE(platform.WaitForRequests(2, 1000ms));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST(RecordingTest, WaitForRequestsTimesOutAndClearRequestsEmpties) {
  FakePlatform platform;
  // No request has come, so the wait runs its full 20 ms and reports false.
  EXPECT_FALSE(platform.WaitForRequests(1, 20ms));
  RawClient client(platform.port());
  ASSERT_TRUE(client.Exchange("GET /platform/a.asp HTTP/1.1\r\nHost: x\r\n\r\n").complete);
  // "/platform/a" is not the whole path "/platform/a.asp", yet it matches one request, so
  // RequestsTo does not require an exact path.
  EXPECT_EQ(platform.RequestsTo("/platform/a").size(), 1u);
  EXPECT_EQ(platform.RequestsTo("/platform/b").size(), 0u);
  platform.ClearRequests();
  EXPECT_TRUE(platform.Requests().empty());
}

}  // namespace
}  // namespace velkor::fake
