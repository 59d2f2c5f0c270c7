// SPDX-License-Identifier: MIT
#include "http/RequestEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "http/RequestHeaders.h"
#include "tools/fake-platform/FakePlatform.h"

// What the request engine puts on the wire, checked on the fake platform's raw record of
// each request: header lines in arrival order, body bytes, connection ids.
namespace velkor::http {
namespace {

using namespace std::chrono_literals;
using fake::Answer;
using fake::FakePlatform;
using fake::RecordedRequest;
using Clock = std::chrono::steady_clock;

// The exact header lines expected on the wire, built from the constants in RequestHeaders.h.
const std::string kAcceptLine = "Accept: " + std::string(kBrowserAccept);
const std::string kUserAgentLine = "User-Agent: " + std::string(kUserAgent);
// The fake platform answers this target with a non-empty page without any script; the tests rely
// on that.
constexpr std::string_view kListTarget = "/platform/taobaoList.asp?looklei=1";

RequestOptions ShortOptions(std::chrono::milliseconds timeout = 3000ms) {
  RequestOptions options;
  options.timeout = timeout;
  return options;
}

// Builds a scripted answer with the given body, any extra header lines, and a status of 200 unless
// given.
Answer Page(std::string body, std::vector<std::string> headerLines = {}, int status = 200) {
  Answer answer;
  answer.status = status;
  answer.body = std::move(body);
  answer.headerLines = std::move(headerLines);
  return answer;
}

// Each test gets a new fake platform and an engine on it. The engine is declared after the
// platform, so it is destroyed first.
class RequestEngineWire : public ::testing::Test {
 protected:
  // If the platform cannot listen, every check below would fail for that reason instead.
  void SetUp() override { ASSERT_TRUE(platform.listening()); }

  std::string Url(std::string_view target) const { return platform.baseUrl() + std::string(target); }
  // The Host line the engine must send for the platform's loopback address and port.
  std::string HostLine() const { return "Host: 127.0.0.1:" + std::to_string(platform.port()); }

  // The only request recorded so far.
  RecordedRequest Only() const {
    // Expects exactly one recorded request. On none, it returns an empty record, so the caller's
    // checks fail instead of reading front() of an empty list.
    const auto requests = platform.Requests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? RecordedRequest{} : requests.front();
  }

  // The Cookie line of the last recorded request, "" when it had none.
  std::string LastCookie() const {
    const auto requests = platform.Requests();
    return requests.empty() ? std::string{} : requests.back().Header("Cookie");
  }

  FakePlatform platform;
  RequestEngine engine{ShortOptions()};
};

// The expected list is the whole head in order: exactly these lines and no others, with Referer
// set to the request's own URL.
TEST_F(RequestEngineWire, GetSendsExactlyTheBrowserHeaderLinesInOrder) {
  const std::string url = Url(kListTarget);
  EXPECT_FALSE(engine.Send(url).body.empty());
  const RecordedRequest request = Only();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, kListTarget);
  const std::vector<std::string> expected{HostLine(), kUserAgentLine, kAcceptLine, "Referer: " + url,
                                          "Accept-Language: zh-cn"};
  EXPECT_EQ(request.headerLines, expected);
  EXPECT_EQ(request.body, "");
}

// The method goes on the wire exactly as written, so lower-case "get" is accepted and not turned
// to upper case.
TEST_F(RequestEngineWire, GetWrittenInLowerCaseIsSentAsWritten) {
  platform.Script("/platform/a.asp", Page("ok"));
  EXPECT_EQ(engine.Send(Url("/platform/a.asp"), "get").body, "ok");
  EXPECT_EQ(Only().method, "get");
}

TEST_F(RequestEngineWire, PostWithBodyAddsContentLinesAfterAcceptLanguage) {
  const std::string url = Url("/platform/a.asp");
  platform.Script("/platform/a.asp", Page("ok"));
  // "a=b" is 3 bytes, hence the Content-Length of 3. The two content lines come after
  // Accept-Language.
  EXPECT_EQ(engine.Send(url, "POST", "", "a=b").body, "ok");
  const RecordedRequest request = Only();
  EXPECT_EQ(request.method, "POST");
  const std::vector<std::string> expected{HostLine(),
                                          kUserAgentLine,
                                          kAcceptLine,
                                          "Referer: " + url,
                                          "Accept-Language: zh-cn",
                                          "Content-Type: application/x-www-form-urlencoded",
                                          "Content-Length: 3"};
  EXPECT_EQ(request.headerLines, expected);
  EXPECT_EQ(request.body, "a=b");
}

TEST_F(RequestEngineWire, EmptyPostBodyGoesAsNoBodyWithOnlyTheHttpLayersZeroLength) {
  const std::string url = Url("/platform/a.asp");
  platform.Script("/platform/a.asp", Page("ok"));
  EXPECT_EQ(engine.Send(url, "POST").body, "ok");
  const RecordedRequest request = Only();
  // No Content-Type, no Expect, no Transfer-Encoding; "Content-Length: 0" as a browser
  // sends for a bodiless POST.
  const std::vector<std::string> expected{HostLine(),         kUserAgentLine,          kAcceptLine,
                                          "Referer: " + url, "Accept-Language: zh-cn", "Content-Length: 0"};
  EXPECT_EQ(request.headerLines, expected);
  EXPECT_EQ(request.body, "");
}

TEST_F(RequestEngineWire, LowerCasePostIsAcceptedAndSentAsWritten) {
  platform.Script("/platform/a.asp", Page("ok"));
  // "x=1&y=2" is 7 bytes, hence the Content-Length of 7. The lower-case method is sent as written
  // here too.
  EXPECT_EQ(engine.Send(Url("/platform/a.asp"), "post", "", "x=1&y=2").body, "ok");
  const RecordedRequest request = Only();
  EXPECT_EQ(request.method, "post");
  EXPECT_EQ(request.body, "x=1&y=2");
  EXPECT_EQ(request.Header("Content-Length"), "7");
}

TEST_F(RequestEngineWire, OtherMethodsSendNothingAndReturnEmpty) {
  // Trailing blanks and longer words are not GET or POST either. Each call returns an empty body,
  // and the check below shows none of them reached the platform.
  for (const char* method : {"PUT", "DELETE", "HEAD", "POST ", "GETX"}) {
    EXPECT_EQ(engine.Send(Url("/platform/a.asp"), method, "", "body").body, "") << method;
  }
  // A request that does go out afterwards is the first the platform sees.
  platform.Script("/platform/b.asp", Page("ok"));
  EXPECT_EQ(engine.Send(Url("/platform/b.asp")).body, "ok");
  EXPECT_EQ(Only().target, "/platform/b.asp");
}

TEST_F(RequestEngineWire, LowerCaseRefererLineReplacesTheDefaultReferer) {
  platform.Script("/platform/a.asp", Page("ok"));
  // The extra line is a referer in lower case. It takes the place of the default Referer and
  // stands where extra headers go, right after User-Agent.
  EXPECT_EQ(engine.Send(Url("/platform/a.asp"), "GET", "referer: http://elsewhere/x\r\n").body, "ok");
  const std::vector<std::string> expected{HostLine(), kUserAgentLine, "referer: http://elsewhere/x", kAcceptLine,
                                          "Accept-Language: zh-cn"};
  EXPECT_EQ(Only().headerLines, expected);
}

TEST_F(RequestEngineWire, ExtraHeadersStandBeforeTheDefaultsAndAnExtraAcceptWins) {
  const std::string url = Url("/platform/a.asp");
  platform.Script("/platform/a.asp", Page("ok"));
  // The extra lines keep their order and follow User-Agent. The lower-case accept line replaces
  // the default Accept, while Referer and Accept-Language are still added.
  EXPECT_EQ(engine.Send(url, "POST", "X-One: 1\r\naccept: text/html\r\nX-Two: 2\r\n", "k=v").body, "ok");
  const std::vector<std::string> expected{HostLine(),
                                          kUserAgentLine,
                                          "X-One: 1",
                                          "accept: text/html",
                                          "X-Two: 2",
                                          "Referer: " + url,
                                          "Accept-Language: zh-cn",
                                          "Content-Type: application/x-www-form-urlencoded",
                                          "Content-Length: 3"};
  EXPECT_EQ(Only().headerLines, expected);
}

TEST_F(RequestEngineWire, AcceptTextInsideAnotherHeaderKeepsLibcurlFromAddingItsOwn) {
  // The presence test finds "Accept: " inside "X-Accept: ", so no Accept line is
  // added; the HTTP layer must not add "Accept: */*" in its place either.
  platform.Script("/platform/a.asp", Page("ok"));
  EXPECT_EQ(engine.Send(Url("/platform/a.asp"), "GET", "X-Accept: 1\r\n").body, "ok");
  const RecordedRequest request = Only();
  EXPECT_FALSE(request.HasHeader("Accept"));
  EXPECT_EQ(request.Header("X-Accept"), "1");
}

TEST_F(RequestEngineWire, GetGivenABodySendsNone) {
  platform.Script("/platform/a.asp", Page("ok"));
  // A GET drops a given body along with every header that would describe one.
  EXPECT_EQ(engine.Send(Url("/platform/a.asp"), "GET", "", "zzz").body, "ok");
  const RecordedRequest request = Only();
  EXPECT_EQ(request.body, "");
  EXPECT_FALSE(request.HasHeader("Content-Length"));
  EXPECT_FALSE(request.HasHeader("Content-Type"));
  EXPECT_FALSE(request.HasHeader("Transfer-Encoding"));
}

TEST_F(RequestEngineWire, BodyComesBackAsRawBytesWhateverTheStatusOrEncoding) {
  // The length is given explicitly so the embedded zero byte and everything after it are kept. The
  // body is handed back byte for byte despite the 404 status and the gzip label, and no
  // Accept-Encoding is sent.
  std::string bytes("\x00\x01\xD5\xC5\r\n\xFF tail", 12);
  platform.Script("/platform/missing.asp", Page(bytes, {"Content-Encoding: gzip"}, 404));
  EXPECT_EQ(engine.Send(Url("/platform/missing.asp")).body, bytes);
  EXPECT_FALSE(Only().HasHeader("Accept-Encoding"));
}

// Three calls, the last from another thread, all share one connection id: the connection belongs
// to the engine, not to a thread.
TEST_F(RequestEngineWire, SequentialCallsReuseOneKeptAliveConnection) {
  EXPECT_FALSE(engine.Send(Url(kListTarget)).body.empty());
  EXPECT_FALSE(engine.Send(Url(kListTarget)).body.empty());
  // Also when the next call comes from another thread (the login on one, the scan on another).
  std::thread([&] { EXPECT_FALSE(engine.Send(Url(kListTarget), "POST", "", "a=1").body.empty()); }).join();
  const auto requests = platform.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].connectionId, requests[1].connectionId);
  EXPECT_EQ(requests[1].connectionId, requests[2].connectionId);
}

TEST_F(RequestEngineWire, ConnectionClosedByTheServerIsReplacedTransparently) {
  EXPECT_FALSE(engine.Send(Url(kListTarget)).body.empty());
  // This answer carries Connection: close, so the following call must open a new connection, and
  // it does so without failing.
  platform.Script("/platform/bye.asp", Page("bye", {"Connection: close"}));
  EXPECT_EQ(engine.Send(Url("/platform/bye.asp")).body, "bye");
  EXPECT_FALSE(engine.Send(Url(kListTarget)).body.empty());
  const auto requests = platform.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_NE(requests[1].connectionId, requests[2].connectionId);
}

TEST_F(RequestEngineWire, CookieWithPathGoesBackOnMatchingRequestsOnly) {
  // The cookie's path limits it to /platform/. It goes back on /platform/next.asp but not on
  // /elsewhere.asp.
  platform.Script("/platform/login.asp", Page("in", {"Set-Cookie: sid=abc; path=/platform/"}));
  EXPECT_EQ(engine.Send(Url("/platform/login.asp"), "POST", "", "u=1").body, "in");
  platform.Script("/platform/next.asp", Page("ok"));
  EXPECT_EQ(engine.Send(Url("/platform/next.asp")).body, "ok");
  EXPECT_EQ(LastCookie(), "sid=abc");
  platform.Script("/elsewhere.asp", Page("ok"));
  EXPECT_EQ(engine.Send(Url("/elsewhere.asp")).body, "ok");
  EXPECT_EQ(LastCookie(), "");
}

TEST_F(RequestEngineWire, RedirectIsFollowedAndItsCookieStored) {
  platform.Script("/platform/go.asp",
                  Page("moved", {"Location: /platform/there.asp", "Set-Cookie: hop=1; path=/"}, 302));
  platform.Script("/platform/there.asp", Page("arrived"));
  EXPECT_EQ(engine.Send(Url("/platform/go.asp")).body, "arrived");
  const auto requests = platform.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].target, "/platform/there.asp");
  EXPECT_EQ(requests[1].Header("Cookie"), "hop=1");
  EXPECT_EQ(requests[0].connectionId, requests[1].connectionId);
}

TEST_F(RequestEngineWire, PostAnswered302GoesOnAsGetWithoutTheContentLines) {
  platform.Script("/platform/login.asp", Page("", {"Location: /platform/home.asp"}, 302));
  platform.Script("/platform/home.asp", Page("home"));
  // A 302 to a POST turns the follow-up into an upper-case GET, with no body and no content lines.
  EXPECT_EQ(engine.Send(Url("/platform/login.asp"), "post", "", "u=1&p=2").body, "home");
  const auto requests = platform.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "post");
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].body, "");
  EXPECT_FALSE(requests[1].HasHeader("Content-Length"));
  EXPECT_FALSE(requests[1].HasHeader("Content-Type"));
}

TEST_F(RequestEngineWire, PostAnswered307IsRepeatedWithItsBody) {
  // A 307 repeats the method exactly as written and sends the same body again.
  platform.Script("/platform/a.asp", Page("", {"Location: /platform/b.asp"}, 307));
  platform.Script("/platform/b.asp", Page("b"));
  EXPECT_EQ(engine.Send(Url("/platform/a.asp"), "post", "", "k=v").body, "b");
  const auto requests = platform.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].method, "post");
  EXPECT_EQ(requests[1].body, "k=v");
}

TEST_F(RequestEngineWire, EndlessRedirectsEndEmpty) {
  // The same redirect is scripted 40 times so the platform can keep answering it. At most 31
  // requests may come before the engine gives up with an empty body.
  for (int i = 0; i < 40; ++i) platform.Script("/platform/loop.asp", Page("", {"Location: /platform/loop.asp"}, 302));
  EXPECT_EQ(engine.Send(Url("/platform/loop.asp")).body, "");
  EXPECT_LE(platform.Requests().size(), 31u);
}

TEST_F(RequestEngineWire, ARedirectChainEndsAfterFiveHops) {
  // Scripts hop0 to hop7, each redirecting to the next. The engine stops after five redirects,
  // which makes 6 requests with an empty result.
  for (int i = 0; i < 8; ++i) {
    platform.Script("/platform/hop" + std::to_string(i) + ".asp",
                    Page("", {"Location: /platform/hop" + std::to_string(i + 1) + ".asp"}, 302));
  }
  EXPECT_EQ(engine.Send(Url("/platform/hop0.asp"), "POST", "", "u=1").body, "");
  EXPECT_EQ(platform.Requests().size(), 6u);  // the request and five redirects followed
}

TEST_F(RequestEngineWire, ARedirectBackToAnAddressOfTheExchangeIsNotFollowed) {
  // A 307 back to the same URL is not followed at all, so only 1 request goes out. Then a→b→a
  // sends a and b, and the return to a is refused: 1 + 2 = 3 requests.
  for (int i = 0; i < 4; ++i) platform.Script("/platform/loop.asp", Page("", {"Location: /platform/loop.asp"}, 307));
  const HttpResult result = engine.Send(Url("/platform/loop.asp"));
  EXPECT_EQ(result.failure, TransferFailure::TooManyRedirects);
  EXPECT_EQ(platform.Requests().size(), 1u);
  platform.Script("/platform/a.asp", Page("", {"Location: /platform/b.asp"}, 302));
  platform.Script("/platform/b.asp", Page("", {"Location: /platform/a.asp"}, 302));
  EXPECT_EQ(engine.Send(Url("/platform/a.asp")).failure, TransferFailure::TooManyRedirects);
  EXPECT_EQ(platform.Requests().size(), 3u);
}

// Sets three cookies: a session cookie limited to /platform/, one with an expiry date, and one
// with Max-Age and no path. Every test starts from all three being sent on a probe.
class CookieEmptying : public RequestEngineWire {
 protected:
  void SetUp() override {
    RequestEngineWire::SetUp();
    platform.Script("/platform/set.asp",
                    Page("set", {"Set-Cookie: sess=1; path=/platform/",
                                 "Set-Cookie: kept=2; expires=Wed, 01 Jan 2031 00:00:00 GMT; path=/",
                                 "Set-Cookie: other=3; Max-Age=86400; HttpOnly"}));
    // An ASSERT in SetUp returns from it early, and gtest then skips the test body.
    ASSERT_EQ(engine.Send(Url("/platform/set.asp")).body, "set");
    Probe();
    // libcurl sends the longer cookie paths first: /platform, /platform/, /.
    ASSERT_EQ(LastCookie(), "other=3; sess=1; kept=2");
  }

  // Asks for a page below /platform/, where every cookie above applies.
  void Probe() {
    // The probe page is scripted again on each call so every probe gets an answer.
    platform.Script("/platform/probe.asp", Page("probe"));
    ASSERT_EQ(engine.Send(Url("/platform/probe.asp")).body, "probe");
  }
};

// Only sess has no lifetime, so only it goes; the two cookies with a lifetime stay, in the same
// order.
TEST_F(CookieEmptying, ResetCookieSessionDropsOnlySessionCookies) {
  engine.ResetCookieSession();
  Probe();
  EXPECT_EQ(LastCookie(), "other=3; kept=2");
}

// Here the cookies with an expiry or Max-Age go and the session cookie stays.
TEST_F(CookieEmptying, DeleteStoredCookiesDropsOnlyPersistentCookies) {
  engine.DeleteStoredCookies();
  Probe();
  EXPECT_EQ(LastCookie(), "sess=1");
  // The session cookie kept its path: it still does not go outside /platform/.
  platform.Script("/root.asp", Page("root"));
  ASSERT_EQ(engine.Send(Url("/root.asp")).body, "root");
  EXPECT_EQ(LastCookie(), "");
}

// Together the two calls leave nothing, and a cookie set afterwards is stored and sent as usual.
TEST_F(CookieEmptying, BothTogetherEmptyTheStoreAsStartDoes) {
  engine.ResetCookieSession();
  engine.DeleteStoredCookies();
  Probe();
  EXPECT_EQ(LastCookie(), "");
  // The store still learns afterwards.
  platform.Script("/platform/again.asp", Page("again", {"Set-Cookie: fresh=4; path=/"}));
  ASSERT_EQ(engine.Send(Url("/platform/again.asp")).body, "again");
  Probe();
  EXPECT_EQ(LastCookie(), "fresh=4");
}

// Calling either one on an empty store, in any order and more than once, leaves it empty without
// error.
TEST_F(CookieEmptying, EmptyingAnEmptyStoreIsHarmless) {
  engine.ResetCookieSession();
  engine.DeleteStoredCookies();
  engine.DeleteStoredCookies();
  engine.ResetCookieSession();
  Probe();
  EXPECT_EQ(LastCookie(), "");
}

TEST_F(RequestEngineWire, TimeOutReturnsEmptyAndTheLateAnswerReachesNoCall) {
  // A separate engine with a 300ms time-out. The fixture's engine keeps its 3s.
  RequestEngine quick(ShortOptions(300ms));
  Answer slow = Page("late");
  slow.delay = 5000ms;  // cut short when the platform stops at the end of the test
  platform.Script("/platform/slow.asp", slow);
  const auto start = Clock::now();
  EXPECT_EQ(quick.Send(Url("/platform/slow.asp")).body, "");
  const auto took = Clock::now() - start;
  // At least 280ms shows the call waited for the time-out rather than returning early.
  EXPECT_GE(took, 280ms);
  EXPECT_LT(took, 1500ms);  // the time-out, with room for a loaded machine
  // The next call gets its own answer, not the late one.
  platform.Script("/platform/next.asp", Page("mine"));
  // The follow-up call gets its own body, so an answer that arrives late is never handed to a
  // later call.
  EXPECT_EQ(quick.Send(Url("/platform/next.asp")).body, "mine");
}

TEST_F(RequestEngineWire, ConnectionClosedWithoutAnswerGivesEmpty) {
  platform.Script("/platform/a.asp", Answer::Empty());
  // The platform closes without replying. The call returns empty, and the next one works normally.
  EXPECT_EQ(engine.Send(Url("/platform/a.asp")).body, "");
  platform.Script("/platform/b.asp", Page("b"));
  EXPECT_EQ(engine.Send(Url("/platform/b.asp")).body, "b");
}

TEST_F(RequestEngineWire, AnAnswerDroppedOnAKeptAliveConnectionIsNotSentAgain) {
  // An accept whose answer never comes must stay one request: a second one could take a
  // second task, and the caller relies on the empty reply to log in again.
  EXPECT_FALSE(engine.Send(Url(kListTarget)).body.empty());
  platform.Script("/platform/pjieshou.asp?id=1", Answer::Empty());
  EXPECT_EQ(engine.Send(Url("/platform/pjieshou.asp?id=1"), "POST", "", "thexiaohao=x").body, "");
  const auto requests = platform.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The dropped request went out on the kept-alive connection and was not repeated, so 2 requests
  // are recorded.
  EXPECT_EQ(requests[0].connectionId, requests[1].connectionId);
  // The next call simply opens a new connection.
  EXPECT_FALSE(engine.Send(Url(kListTarget)).body.empty());
  EXPECT_EQ(platform.Requests().size(), 3u);
}

TEST_F(RequestEngineWire, BodyOverTheCapFailsTheCall) {
  RequestOptions options = ShortOptions();
  // With a cap of 1000, a body of exactly 1000 bytes passes and 1001 bytes makes the call return
  // empty: the cap is inclusive.
  options.maxBodyBytes = 1000;
  RequestEngine capped(options);
  platform.Script("/platform/exact.asp", Page(std::string(1000, 'a')));
  EXPECT_EQ(capped.Send(Url("/platform/exact.asp")).body.size(), 1000u);
  platform.Script("/platform/over.asp", Page(std::string(1001, 'a')));
  EXPECT_EQ(capped.Send(Url("/platform/over.asp")).body, "");
}

TEST_F(RequestEngineWire, ConcurrentCallsFromSeveralThreadsShareOneCookieStore) {
  platform.Script("/platform/login.asp", Page("in", {"Set-Cookie: ASPSESSIONID=xyz; path=/"}));
  ASSERT_EQ(engine.Send(Url("/platform/login.asp"), "POST", "", "u=1").body, "in");
  // Clearing the record leaves only the concurrent calls to be counted and checked.
  platform.ClearRequests();

  constexpr int kThreads = 4;
  constexpr int kCallsEach = 25;
  std::atomic<int> answered{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied so each thread keeps its own index. Odd calls are POSTs with a body naming the
    // thread.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCallsEach; ++i) {
        const bool post = (i % 2) == 1;
        const std::string page = engine.Send(Url(kListTarget), post ? "POST" : "GET", "",
                                                    post ? "t=" + std::to_string(t) : std::string{}).body;
        if (!page.empty()) ++answered;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(answered.load(), kThreads * kCallsEach);
  const auto requests = platform.Requests();
  // 4 × 25 = 100 recorded requests: none lost and none sent twice, and each carried the login
  // cookie.
  ASSERT_EQ(requests.size(), static_cast<std::size_t>(kThreads * kCallsEach));
  for (const RecordedRequest& request : requests) EXPECT_EQ(request.Header("Cookie"), "ASPSESSIONID=xyz");
}

TEST_F(RequestEngineWire, CookieLearnedOnOneThreadIsSentFromAnother) {
  platform.Script("/platform/login.asp", Page("in", {"Set-Cookie: who=me; path=/"}));
  // The cookie learned on one thread goes out from a different thread: the store belongs to the
  // engine.
  std::thread([&] { EXPECT_EQ(engine.Send(Url("/platform/login.asp")).body, "in"); }).join();
  std::thread([&] { EXPECT_FALSE(engine.Send(Url(kListTarget)).body.empty()); }).join();
  EXPECT_EQ(LastCookie(), "who=me");
}

TEST_F(RequestEngineWire, EmptyingWhileOtherThreadsRequestStaysConsistent) {
  // Stress for the sanitizer build: cookie emptying interleaved with calls that set and
  // send cookies; afterwards the store works as usual.
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  // Each of three threads scripts and fetches its own page 20 times. The page sets both a session
  // cookie and a cookie with Max-Age.
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        const std::string target = "/platform/c" + std::to_string(t) + ".asp";
        platform.Script(target, Page("c", {"Set-Cookie: c" + std::to_string(t) + "=" + std::to_string(i) +
                                           "; path=/", "Set-Cookie: p" + std::to_string(t) +
                                           "=1; Max-Age=600; path=/"}));
        EXPECT_EQ(engine.Send(Url(target)).body, "c");
      }
    });
  }
  // Keeps emptying both kinds of cookies until every requesting thread has finished.
  std::thread emptier([&] {
    while (!done.load()) {
      engine.ResetCookieSession();
      engine.DeleteStoredCookies();
      std::this_thread::yield();
    }
  });
  for (std::thread& thread : threads) thread.join();
  done = true;
  emptier.join();
  // After the threads are done, one more round of both emptying calls must leave the store empty
  // on the next probe.
  engine.ResetCookieSession();
  engine.DeleteStoredCookies();
  platform.Script("/platform/probe.asp", Page("p"));
  ASSERT_EQ(engine.Send(Url("/platform/probe.asp")).body, "p");
  EXPECT_EQ(LastCookie(), "");
}

}  // namespace
}  // namespace velkor::http
