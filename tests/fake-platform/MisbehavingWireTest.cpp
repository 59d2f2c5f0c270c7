// SPDX-License-Identifier: MIT
// The misbehaving platform on the wire: each kind sends (or withholds) exactly the bytes it
// says, on the step it was given and no other; a refusal closes the listener and opens it
// again on the same port; limits end a misbehaviour; the platform acts only on the requests
// whose page it mangles; and it stops promptly whatever it holds.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "RawClient.h"
#include "platform/PlatformMarkers.h"
#include "text/Encoding.h"
#include "tools/fake-platform/FakePlatform.h"
#include "tools/fake-platform/ForeignSite.h"
#include "tools/fake-platform/PlatformPages.h"

namespace velkor::fake {
namespace {

using namespace std::chrono_literals;
using testing::RawClient;
using testing::RawTail;
using SteadyClock = std::chrono::steady_clock;

// No Connection header, so HTTP/1.1 keeps the connection alive and several requests can share one
// RawClient.
std::string Get(const std::string& target) { return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }

// Content-Length counts the body in bytes, not characters.
std::string Post(const std::string& target, const std::string& body) {
  return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// With no blank line, the whole input is taken as the head.
std::string HeadOf(const std::string& bytes) { return bytes.substr(0, bytes.find("\r\n\r\n")); }

std::string AfterHead(const std::string& bytes) {
  const auto end = bytes.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : bytes.substr(end + 4);
}

// The value of a header line of a response head; nothing when it has none.
std::optional<std::string> HeaderValue(const std::string& head, const std::string& name) {
  // The leading CRLF keeps the status line from matching and makes the name match whole and
  // case-sensitive. start skips the CRLF, the name and the colon-space: for "\r\nRetry-After:
  // 2\r\n" it is at + 15, and the value is 2.
  const auto at = head.find("\r\n" + name + ": ");
  if (at == std::string::npos) return std::nullopt;
  const auto start = at + name.size() + 4;
  // A header on the last line with no trailing CRLF gets everything to the end.
  return head.substr(start, head.find("\r\n", start) - start);
}

// A GBK page as the charset misbehaviour sends it: in UTF-8, its meta charset too.
std::string InUtf8(const std::string& gbkPage) {
  // 14 is the length of charset=gb2312; only its first occurrence is rewritten.
  std::string page = text::GbkToUtf8(gbkPage);
  const auto meta = page.find("charset=gb2312");
  if (meta != std::string::npos) page.replace(meta, 14, "charset=utf-8");
  return page;
}

// Lowercase hex with no prefix, the form of a chunk-size line: 300 gives 12c.
std::string Hex(std::size_t n) {
  char text[32];
  std::snprintf(text, sizeof(text), "%zx", n);
  return text;
}

// One list request of a misbehaving platform, with what the platform answers when it
// behaves.
struct Wire {
  // All members are references, valid only during the loop iteration of EachKindSendsWhatItSays
  // that builds the Wire. The list request has already been sent when a check runs.
  FakePlatform& platform;
  RawClient& client;
  const std::string& target;
  const std::string& normal;  // the body of the page the platform answers when it behaves
};

// wanted is the text given to Misbehave; check reads and judges the answer to the request already
// sent.
struct WireCase {
  const char* wanted;  // a misbehaviour of the list step
  std::function<void(Wire&)> check;
};

// The next whole answer on the connection, which carries `status`.
testing::RawResponse Answered(Wire& w, int status, std::chrono::milliseconds timeout = 3s) {
  // Uses expectations rather than assertions, so a failed read still returns its partial response
  // for the caller's checks.
  auto r = w.client.Read(timeout);
  EXPECT_TRUE(r.complete) << r.head.substr(0, 200);
  EXPECT_EQ(r.status, status);
  return r;
}

// Status kinds answer a small HTML page titled with the code. They add Retry-After: 2 only when
// retryAfter is set, and they leave the connection open.
void StatusCase(Wire& w, int status, const char* title, bool retryAfter) {
  const auto r = Answered(w, status);
  EXPECT_EQ(HeaderValue(r.head, "Content-Type"), "text/html");
  EXPECT_EQ(HeaderValue(r.head, "Retry-After"), retryAfter ? std::optional<std::string>("2") : std::nullopt);
  EXPECT_NE(r.body.find(std::string("<h1>") + title + "</h1>"), std::string::npos) << r.body;
  // The connection stays open for the next request, which meets the same answer.
  const auto again = w.client.Exchange(Get(w.target));
  ASSERT_TRUE(again.complete);
  EXPECT_EQ(again.status, status);
  const auto requests = w.platform.Requests();
  ASSERT_EQ(requests.size(), 3u);  // the behaving one, then these two
  // The two misbehaving requests share a connection id, which shows the connection stayed alive
  // between them.
  EXPECT_EQ(requests[1].connectionId, requests[2].connectionId);
}

// Stall kinds send the whole page's Content-Length, then either no body or its first half (size/2,
// rounded down). They then hold the connection and close it.
void StallCase(Wire& w, bool partOfTheBody) {
  // Reads until the peer ends the connection or 3 s pass, noting when the last byte and the end
  // came.
  const RawTail tail = w.client.ReadToEnd(3s);
  EXPECT_EQ(tail.end, RawTail::End::Closed);
  // Held 0.3 s after the last byte: the close cannot come sooner than that after the
  // request went out, and nothing came in between (a margin for a busy machine).
  EXPECT_GE(tail.endedAt, 290ms);
  EXPECT_GE(tail.endedAt - tail.lastByteAt, 150ms);
  // The head promises the whole normal page, so a client trusting the length waits for bytes that
  // never come.
  EXPECT_EQ(HeaderValue(HeadOf(tail.bytes), "Content-Length"), std::to_string(w.normal.size()));
  EXPECT_EQ(AfterHead(tail.bytes), partOfTheBody ? w.normal.substr(0, w.normal.size() / 2) : "");
}

const WireCase kWireCases[] = {
    {"list:reset",
     [](Wire& w) {
       // The connection ends in a reset before any byte of the answer.
       const RawTail tail = w.client.ReadToEnd(2s);
       EXPECT_EQ(tail.end, RawTail::End::Reset);
       EXPECT_EQ(tail.bytes, "");
     }},
    {"list:close-mid-body",
     [](Wire& w) {
       // Like the mid-body stall but with no hold: the head claims the full length, half the body
       // arrives, and the connection closes.
       const RawTail tail = w.client.ReadToEnd(2s);
       EXPECT_EQ(tail.end, RawTail::End::Closed);
       EXPECT_EQ(HeaderValue(HeadOf(tail.bytes), "Content-Length"), std::to_string(w.normal.size()));
       EXPECT_EQ(AfterHead(tail.bytes), w.normal.substr(0, w.normal.size() / 2));
     }},
    {"list:stall-after-headers:0.3", [](Wire& w) { StallCase(w, false); }},
    {"list:stall-mid-body:0.3", [](Wire& w) { StallCase(w, true); }},
    {"list:status:404", [](Wire& w) { StatusCase(w, 404, "404 Not Found", false); }},
    {"list:status:429", [](Wire& w) { StatusCase(w, 429, "429 Too Many Requests", true); }},
    {"list:status:500", [](Wire& w) { StatusCase(w, 500, "500 Internal Server Error", false); }},
    {"list:status:503", [](Wire& w) { StatusCase(w, 503, "503 Service Unavailable", true); }},
    {"list:unrecognised",
     [](Wire& w) {
       // A 200 GBK answer carrying the maintenance page. None of the shared platform markers or
       // the other literal texts below may appear in it, so no known page can be recognised in it.
       const auto r = Answered(w, 200);
       EXPECT_EQ(HeaderValue(r.head, "Content-Type"), "text/html; charset=gb2312");
       EXPECT_EQ(r.body, pages::Maintenance());
       const auto& m = platform::Markers();
       for (const std::string& marker :
            {m.loggedIn, m.userLevel, m.wrongUserName, m.wrongPassword, m.throttleRefused, m.throttleTooFast,
             text::Utf8ToGbk("任务已经成功领取"), text::Utf8ToGbk("您的等级积分小于"),
             text::Utf8ToGbk("您已经支付成功"), text::Utf8ToGbk("担保金给买方"), std::string("time="),
             std::string("firmx"), std::string("list1"), std::string("alert(")}) {
         // A failure prints the marker converted to UTF-8 so it reads in the log.
         EXPECT_EQ(r.body.find(marker), std::string::npos) << text::GbkToUtf8(marker);
       }
     }},
    {"list:empty",
     [](Wire& w) {
       // A 200 with an explicit Content-Length of 0 and no body.
       const auto r = Answered(w, 200);
       EXPECT_EQ(HeaderValue(r.head, "Content-Length"), "0");
       EXPECT_EQ(r.body, "");
     }},
    {"list:charset",
     [](Wire& w) {
       // The normal page converted to UTF-8, with its meta rewritten and a Content-Type header
       // that agrees.
       const auto r = Answered(w, 200);
       EXPECT_EQ(HeaderValue(r.head, "Content-Type"), "text/html; charset=utf-8");
       EXPECT_EQ(r.body, InUtf8(w.normal));
       EXPECT_NE(r.body.find("charset=utf-8"), std::string::npos);
       EXPECT_NE(r.body.find("uid=卖家甲'"), std::string::npos);  // UTF-8 bytes now
     }},
    {"list:redirect-loop",
     [](Wire& w) {
       // The first answer is to the request already sent. Two more requests on the same connection
       // show the 307 repeats, each pointing back at the very target asked for.
       for (int i = 0; i < 3; ++i) {
         const auto r = i == 0 ? w.client.Read() : w.client.Exchange(Get(w.target));
         ASSERT_TRUE(r.complete);
         EXPECT_EQ(r.status, 307);
         EXPECT_EQ(HeaderValue(r.head, "Location"), w.platform.baseUrl() + w.target);
       }
     }},
    {"list:redirect-elsewhere",
     [](Wire& w) {
       // This kind starts a foreign site on another loopback port. That site has seen no request
       // until a client follows the redirect.
       const auto r = Answered(w, 302);
       const std::string foreign = w.platform.ForeignBaseUrl();
       ASSERT_EQ(foreign.rfind("http://127.0.0.1:", 0), 0u) << foreign;
       EXPECT_NE(foreign, w.platform.baseUrl());
       EXPECT_EQ(HeaderValue(r.head, "Location"), foreign + w.target);
       EXPECT_TRUE(w.platform.ForeignRequests().empty());
       // The foreign site tempts a client that follows: a decoy task on its list page.
       RawClient follower(std::stoi(foreign.substr(foreign.rfind(':') + 1)));
       const auto page = follower.Exchange(Get(w.target));
       ASSERT_TRUE(page.complete);
       EXPECT_NE(page.body.find(ForeignSite::kDecoyOrderNumber), std::string::npos);
       EXPECT_NE(page.body.find("k_jieshou.asp?id=" + std::to_string(ForeignSite::kDecoyTaskId)), std::string::npos);
       ASSERT_EQ(w.platform.ForeignRequests().size(), 1u);
       EXPECT_EQ(w.platform.ForeignRequests()[0].target, w.target);
       EXPECT_EQ(w.platform.RequestsTo(w.target).size(), 2u);  // the foreign request is not the platform's
     }},
    {"list:redirect-elsewhere:http://127.0.0.2:8/",
     [](Wire& w) {
       // Given an explicit destination, the Location joins it, without its trailing slash, to the
       // target.
       const auto r = Answered(w, 302);
       EXPECT_EQ(HeaderValue(r.head, "Location"), "http://127.0.0.2:8" + w.target);
       // No foreign site is started for an explicit destination.
       EXPECT_EQ(w.platform.ForeignBaseUrl(), "");  // no foreign site needed
     }},
    {"list:oversized",  // 70 MB by default
     [](Wire& w) {
       // A short first read that must already hold the whole head.
       const RawTail start = w.client.ReadToEnd(2s, std::string::npos, nullptr, 1);
       ASSERT_NE(start.bytes.find("\r\n\r\n"), std::string::npos);
       const auto length = HeaderValue(HeadOf(start.bytes), "Content-Length");
       // 70 × 1024 × 1024 = 73,400,320 bytes.
       ASSERT_EQ(length, std::to_string(70u * 1024 * 1024));
       const std::string bodyStart = AfterHead(start.bytes);
       const std::size_t total = 70u * 1024 * 1024;
       std::size_t received = 0;
       // Only the total of the rest is checked through received. The content checks below look
       // only at the normal page at the start and the padding after it.
       const RawTail rest = w.client.ReadToEnd(20s, w.normal.size() + 4096, &received, total - bodyStart.size());
       EXPECT_EQ(bodyStart.size() + received, total);
       const std::string body = bodyStart + rest.bytes;
       EXPECT_EQ(body.substr(0, w.normal.size()), w.normal);
       // Past the normal page, the body is only spaces and line breaks.
       EXPECT_EQ(body.find_first_not_of(" \r\n", w.normal.size()), std::string::npos);
       // The connection stays open after the whole oversized body.
       EXPECT_EQ(rest.end, RawTail::End::StillOpen);
     }},
    {"list:lying-length",
     [](Wire& w) {
       // The head states half the page's length, so a length-trusting read stops halfway and
       // reports a complete answer.
       const std::size_t half = w.normal.size() / 2;
       const auto r = w.client.Read();
       ASSERT_TRUE(r.complete);
       EXPECT_EQ(HeaderValue(r.head, "Content-Length"), std::to_string(half));
       EXPECT_EQ(r.body, w.normal.substr(0, half));
       // The rest of the body waits on the connection, before the next answer (which lies
       // the same way).
       w.client.Send(Get(w.target));
       // The first answer's leftover second half arrives first. The next answer follows with the
       // same half length and half body, so the leftover lands ahead of its status line.
       const std::string expected =
           w.normal.substr(half) +
           "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=gb2312\r\nContent-Length: " + std::to_string(half) +
           "\r\n\r\n" + w.normal.substr(0, half);
       const RawTail next = w.client.ReadToEnd(2s, std::string::npos, nullptr, expected.size());
       EXPECT_EQ(next.bytes.substr(0, expected.size()), expected);
     }},
    {"list:bad-chunk",
     [](Wire& w) {
       // Chunked encoding with no Content-Length: a correct first chunk of half the page, then zz
       // where a hexadecimal size belongs, the rest of the page, a closing zero chunk, and then
       // the close.
       const std::size_t half = w.normal.size() / 2;
       const RawTail tail = w.client.ReadToEnd(2s);
       EXPECT_EQ(tail.end, RawTail::End::Closed);
       const std::string head = HeadOf(tail.bytes);
       EXPECT_EQ(HeaderValue(head, "Transfer-Encoding"), "chunked");
       EXPECT_EQ(HeaderValue(head, "Content-Length"), std::nullopt);
       EXPECT_EQ(AfterHead(tail.bytes), Hex(half) + "\r\n" + w.normal.substr(0, half) + "\r\nzz\r\n" +
                                            w.normal.substr(half) + "\r\n0\r\n\r\n");
     }},
    {"list:huge-header",
     [](Wire& w) {
       // One header of 1 MiB of a before an otherwise normal answer; the longer timeout allows for
       // its size.
       const auto r = Answered(w, 200, 5s);
       EXPECT_EQ(HeaderValue(r.head, "X-Padding"), std::string(1024 * 1024, 'a'));
       EXPECT_EQ(r.body, w.normal);
     }},
    {"list:keepalive-close",
     [](Wire& w) {
       const auto first = w.client.Read();  // the first request of a connection is answered
       ASSERT_TRUE(first.complete);
       EXPECT_EQ(first.body, w.normal);
       w.client.Send(Get(w.target));
       const RawTail tail = w.client.ReadToEnd(2s);
       EXPECT_EQ(tail.end, RawTail::End::Closed);
       EXPECT_EQ(tail.bytes, "");
       // A new connection's first request is answered normally, so only the closed second request
       // counts as misbehaved.
       RawClient fresh(w.platform.port());
       EXPECT_EQ(fresh.Exchange(Get(w.target)).body, w.normal);
       EXPECT_EQ(w.platform.MisbehavedRequests(Step::List), 1u);
     }},
};

// Each case gets a fresh platform with one task and fetches the behaving list page on its own
// connection as the normal body. It then sets the misbehaviour and sends one list request on a new
// connection before the case's check reads the answer.
TEST(MisbehavingWireTest, EachKindSendsWhatItSays) {
  for (const auto& c : kWireCases) {
    SCOPED_TRACE(c.wanted);
    FakePlatform platform;
    TaskSpec task;
    task.publisher = "卖家甲";
    task.deposit = "10.00";
    platform.AddTask(task);
    const std::string target = FakePlatform::ListTarget(1, 1);
    RawClient before(platform.port());
    const std::string normal = before.Exchange(Get(target)).body;
    ASSERT_NE(normal.find(text::Utf8ToGbk("卖家甲")), std::string::npos);

    std::string error;
    // Misbehave parses the text and reports a parse failure through error.
    ASSERT_TRUE(platform.Misbehave(c.wanted, &error)) << error;
    RawClient client(platform.port());
    ASSERT_TRUE(client.Send(Get(target)));
    Wire wire{platform, client, target, normal};
    c.check(wire);
    // At least the behaving fetch and the misbehaving request; some cases send more.
    EXPECT_GE(platform.RequestsOf(Step::List).size(), 2u);  // recorded as usual
    EXPECT_GE(platform.MisbehavedRequests(Step::List), 1u);
  }
}

// A 500 status is set on one step at a time. Seven requests covering every step go over one
// kept-alive connection, and only that step's requests get 500.
TEST(MisbehavingWireTest, EachStepMeetsOnlyItsOwnMisbehaviour) {
  FakePlatform platform;
  TaskSpec paipai;
  paipai.area = 2;
  platform.AddTask(TaskSpec{});  // 1
  platform.AddTask(paipai);      // 2
  TaskSpec ownPath;
  ownPath.acceptPath = "custom/take.asp?x=3";
  platform.AddTask(ownPath);  // 3
  struct Request {
    Step step;
    std::string bytes;
  };
  // The accept step is met both by the form POST and by a task's own accept path, here a custom
  // page.
  const std::vector<Request> requests = {
      {Step::Login, Post(std::string(FakePlatform::kLoginTarget), "myname=demo&mypass=demo123")},
      {Step::Clock, Get(std::string(FakePlatform::kClockTarget))},
      {Step::List, Get(FakePlatform::ListTarget(2, 3))},
      {Step::Accept, Post("/platform/pjieshou.asp?id=2", "thexiaohao=x")},
      {Step::Accept, Get("/platform/custom/take.asp?x=3")},
      {Step::Confirm, Post("/platform/k_renwu.asp?chuli=zhifu&id=1", "thexiaohao=x")},
      {Step::MyTasks, Get(FakePlatform::MyTasksTarget(3))},
  };
  RawClient client(platform.port());
  // The misbehaviour is cleared after each round, so each round's step is the only one in force.
  for (const Step step : kAllSteps) {
    SCOPED_TRACE(std::string(StepName(step)));
    platform.Misbehave(step, {.kind = MisbehaviourKind::Status, .status = 500});
    for (const auto& request : requests) {
      const auto r = client.Exchange(request.bytes);
      ASSERT_TRUE(r.complete);
      EXPECT_EQ(r.status == 500, request.step == step) << request.bytes;
    }
    platform.ClearMisbehaviour();
  }
  // Every round sends two accept requests, one login and one my-tasks request, all recorded
  // whether they got 500 or not.
  EXPECT_EQ(platform.RequestsOf(Step::Accept).size(), 2 * std::size(kAllSteps));
  EXPECT_EQ(platform.RequestsOf(Step::Login).size(), std::size(kAllSteps));
  EXPECT_EQ(platform.RequestsOf(Step::MyTasks).size(), std::size(kAllSteps));
  EXPECT_EQ(platform.MisbehavedRequests(Step::Accept), 0u);  // cleared
}

// Both spellings, a bare duration and for=, describe one refusal of 0.3 s. It resets the requester
// and an earlier idle connection alike, refuses new connections, then listens again on the same
// port.
TEST(MisbehavingWireTest, RefusalClosesTheListenerResetsConnectionsAndListensAgainOnTheSamePort) {
  for (const char* wanted : {"list:refused:0.3,times=1", "list:refused,for=0.3,times=1"}) {
    SCOPED_TRACE(wanted);
    FakePlatform platform;
    const int port = platform.port();
    RawClient idle(port);
    // The idle connection has already finished one exchange, so it is established before the
    // refusal begins.
    ASSERT_TRUE(idle.Exchange(Get(std::string(FakePlatform::kClockTarget))).complete);
    ASSERT_TRUE(platform.Misbehave(wanted));

    RawClient asker(port);
    ASSERT_TRUE(asker.Send(Get(FakePlatform::ListTarget(1, 1))));
    const auto start = SteadyClock::now();
    EXPECT_EQ(asker.ReadToEnd(2s).end, RawTail::End::Reset);
    EXPECT_EQ(idle.ReadToEnd(2s).end, RawTail::End::Reset);
    EXPECT_TRUE(platform.refusing());
    RawClient refused(port);
    EXPECT_FALSE(refused.connected());
    EXPECT_EQ(refused.connectError(), ECONNREFUSED);

    std::optional<RawClient> back;
    // Tries a fresh connect every 5 ms for up to 3 s after the refusal started.
    while (SteadyClock::now() - start < 3s) {
      back.emplace(port);
      if (back->connected()) break;
      std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(back->connected());
    // 250 ms rather than 300 allows for the refusal having begun before start was read.
    EXPECT_GE(SteadyClock::now() - start, 250ms);
    EXPECT_FALSE(platform.refusing());
    const auto r = back->Exchange(Get(FakePlatform::ListTarget(1, 1)));  // once only: it behaves now
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.status, 200);
    // The refused request is recorded too, so there are two list requests: the asker's and this
    // one.
    EXPECT_EQ(platform.RequestsOf(Step::List).size(), 2u);
  }
}

// A refusal given neither a duration nor times keeps the port closed until ClearMisbehaviour,
// which reopens it on the same port.
TEST(MisbehavingWireTest, RefusalWithoutAnEndLastsUntilCleared) {
  FakePlatform platform;
  const int port = platform.port();
  ASSERT_TRUE(platform.Misbehave("login:refused"));
  RawClient asker(port);
  asker.Send(Post(std::string(FakePlatform::kLoginTarget), "myname=demo&mypass=demo123"));
  EXPECT_EQ(asker.ReadToEnd(2s).end, RawTail::End::Reset);
  // The port is still refused 100 ms later.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(RawClient(port).connectError(), ECONNREFUSED);

  platform.ClearMisbehaviour();
  EXPECT_FALSE(platform.refusing());
  RawClient again(port);
  ASSERT_TRUE(again.connected());
  const auto r = again.Exchange(Post(std::string(FakePlatform::kLoginTarget), "myname=demo&mypass=demo123"));
  // The login answer carries the text checked here, so the platform behaves normally after the
  // clear.
  EXPECT_NE(r.body.find(text::Utf8ToGbk("我的谷仓")), std::string::npos);
}

// times=2 ends after two misbehaved answers, and for=0.5 ends half a second after the misbehaviour
// is first met, all on one kept-alive connection.
TEST(MisbehavingWireTest, LimitsEndTheMisbehaviourOnTheSameConnection) {
  FakePlatform platform;
  const std::string target = FakePlatform::ListTarget(1, 2);
  RawClient client(platform.port());
  ASSERT_TRUE(platform.Misbehave("list:status:503,times=2"));
  EXPECT_EQ(client.Exchange(Get(target)).status, 503);
  EXPECT_EQ(client.Exchange(Get(target)).status, 503);
  EXPECT_EQ(client.Exchange(Get(target)).status, 200);

  ASSERT_TRUE(platform.Misbehave("list:status:429,for=0.5"));
  EXPECT_EQ(client.Exchange(Get(target)).status, 429);
  const auto firstMet = SteadyClock::now();  // the span began before this answer came
  EXPECT_EQ(client.Exchange(Get(target)).status, 429);
  // Waits until 520 ms past a moment taken after the span began, so the span has surely ended
  // before the next request.
  std::this_thread::sleep_until(firstMet + 520ms);
  EXPECT_EQ(client.Exchange(Get(target)).status, 200);

  const auto requests = platform.Requests();
  ASSERT_EQ(requests.size(), 6u);
  for (const auto& r : requests) EXPECT_EQ(r.connectionId, requests[0].connectionId);  // kept alive throughout
  // The two 503s and the two 429s.
  EXPECT_EQ(platform.MisbehavedRequests(Step::List), 4u);
}

// An accept answered in the platform's place takes no task; one whose answer is mangled
// on the way did take it.
TEST(MisbehavingWireTest, ThePlatformActsOnlyWhereItsOwnPageIsMangled) {
  // Every kind is set on the accept step with the argument it needs; a 503 status, a 0.05 s stall
  // and an oversized size of 1 keep each round short.
  for (const MisbehaviourKind kind : kAllMisbehaviourKinds) {
    if (kind == MisbehaviourKind::KeepAliveClose) continue;  // a connection's first request passes
    std::string wanted = "accept:" + std::string(KindName(kind));
    if (kind == MisbehaviourKind::Status) wanted += ":503";
    if (kind == MisbehaviourKind::StallAfterHeaders || kind == MisbehaviourKind::StallMidBody) wanted += ":0.05";
    if (kind == MisbehaviourKind::Oversized) wanted += ":1";
    SCOPED_TRACE(wanted);
    FakePlatform platform;
    const int id = platform.AddTask(TaskSpec{});
    ASSERT_TRUE(platform.Misbehave(wanted));
    RawClient client(platform.port());
    client.Send(Get("/platform/k_jieshou.asp?id=" + std::to_string(id)));
    ASSERT_TRUE(client.WaitReadable(2s));  // the platform decided before the first byte went out
    // PlatformActsOn(kind) tells whether the platform took the task and then mangled its answer,
    // or answered in its place without taking it.
    EXPECT_EQ(platform.WonTaskIds().size(), PlatformActsOn(kind) ? 1u : 0u);
  }

  // Scripted answers likewise: used by a mangled answer, left for later by a front server's.
  FakePlatform platform;
  const std::string target = "/platform/k_jieshou.asp?id=7";
  // One scripted lost answer is queued for this target. The two one-time misbehaviours below are
  // met in the order they were set.
  platform.Script(target, Answer::Lost());
  ASSERT_TRUE(platform.Misbehave("accept:status:503,times=1"));
  ASSERT_TRUE(platform.Misbehave("accept:charset,times=1"));
  RawClient client(platform.port());
  EXPECT_EQ(client.Exchange(Get(target)).status, 503);
  // The 503 was answered in the platform's place, so the script is still waiting.
  EXPECT_EQ(platform.PendingScripts(), 1u);
  // The charset kind mangles the platform's own answer, which used the script: the lost page,
  // converted to UTF-8.
  EXPECT_EQ(client.Exchange(Get(target)).body, InUtf8(pages::AcceptLost()));
  EXPECT_EQ(platform.PendingScripts(), 0u);
}

// Destruction must finish within a second whatever the platform is holding: two stalled answers
// and an oversized one nobody reads, then a refusal with no end.
TEST(MisbehavingWireTest, StopsPromptlyWhateverItHolds) {
  {
    std::chrono::steady_clock::time_point stop;
    {
      FakePlatform platform;
      ASSERT_TRUE(platform.Misbehave("list:stall-after-headers"));
      ASSERT_TRUE(platform.Misbehave("mytasks:stall-mid-body"));
      ASSERT_TRUE(platform.Misbehave("accept:oversized:500"));
      RawClient stalled(platform.port());
      RawClient stalledMidBody(platform.port());
      RawClient notReading(platform.port());
      stalled.Send(Get(FakePlatform::ListTarget(1, 0, "2010621")));
      stalledMidBody.Send(Get(FakePlatform::MyTasksTarget(2)));
      notReading.Send(Get("/platform/k_jieshou.asp?id=1"));
      // Waiting until each connection is readable ensures every answer has started before the
      // platform is destroyed.
      ASSERT_TRUE(stalled.WaitReadable(2s));
      ASSERT_TRUE(stalledMidBody.WaitReadable(2s));
      ASSERT_TRUE(notReading.WaitReadable(2s));
      std::this_thread::sleep_for(50ms);  // the oversized answer fills the socket buffers
      stop = SteadyClock::now();
    }
    // The clock was read just before the scope's end, so this times the destructor alone.
    EXPECT_LT(SteadyClock::now() - stop, 1s);
  }
  {
    std::chrono::steady_clock::time_point stop;
    {
      FakePlatform platform;
      // A refusal with no end, so the listener is still closed when the platform is destroyed.
      ASSERT_TRUE(platform.Misbehave("clock:refused"));
      RawClient client(platform.port());
      client.Send(Get(std::string(FakePlatform::kClockTarget)));
      ASSERT_EQ(client.ReadToEnd(2s).end, RawTail::End::Reset);
      ASSERT_TRUE(platform.refusing());
      stop = SteadyClock::now();
    }
    EXPECT_LT(SteadyClock::now() - stop, 1s);
  }
}

}  // namespace
}  // namespace velkor::fake
