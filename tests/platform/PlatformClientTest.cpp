// SPDX-License-Identifier: MIT
// Every exchange with the platform goes through the platform client: how it reads an answer
// for each step, how a failure or a throttle answer spaces the next request, and what it
// says once per spell.
#include "platform/PlatformClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "http/RequestEngine.h"
#include "platform/AnswerReading.h"
#include "platform/FailureReason.h"
#include "support/RecordingWatch.h"
#include "text/Encoding.h"
#include "tools/fake-platform/FakePlatform.h"

namespace velkor::platform {
namespace {

using namespace std::chrono_literals;
using http::HttpResult;
using http::TransferFailure;
using velkor::testing::RecordingWatch;
using Clock = std::chrono::steady_clock;
using WatchKind = RecordingWatch::Kind;

// Reasons and page texts are compared as GBK, so UTF-8 literals are converted first.
std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

// A platform answer with a body and an HTTP status.
HttpResult Page(std::string body, long status = 200) {
  HttpResult result;
  result.body = std::move(body);
  result.status = status;
  return result;
}

// A failed transfer with an optional detail, which some reasons quote or interpret.
HttpResult Failure(TransferFailure failure, std::string detail = {}) {
  HttpResult result;
  result.failure = failure;
  result.detail = std::move(detail);
  return result;
}

// Step names for test labels; "?" is reached only by a value outside the listed steps.
const char* Name(Step step) {
  switch (step) {
    case Step::Login: return "login";
    case Step::Clock: return "clock";
    case Step::ListPage: return "list";
    case Step::Accept: return "accept";
    case Step::MyTasks: return "mytasks";
    case Step::PaymentConfirmation: return "confirm";
  }
  return "?";
}

// One row of the reading table. PrintTo gives gtest a short label of step, status and failure
// number in place of a byte dump.
struct ReadingCase {
  Step step;
  HttpResult result;
  Reading reading;
  const char* reason;  // UTF-8; "" for none
  friend void PrintTo(const ReadingCase& c, std::ostream* os) {
    *os << Name(c.step) << " " << c.result.status << " " << static_cast<int>(c.result.failure);
  }
};

class ReadAnswerTable : public ::testing::TestWithParam<ReadingCase> {};

// The expected reason is converted to GBK, so an empty UTF-8 reason stays empty for readings that
// carry none.
TEST_P(ReadAnswerTable, ReadsTheAnswerForItsStep) {
  const ReadingCase& c = GetParam();
  const AnswerReading reading = ReadAnswer(c.step, c.result);
  EXPECT_EQ(reading.reading, c.reading);
  EXPECT_EQ(reading.reason, G(c.reason));
}

// GBK page texts shared by the table: the logged-in page, the throttle page and a maintenance
// page.
const std::string kLoggedIn = G("<p>我的谷仓</p><p>用户等级：3</p>");
const std::string kThrottle = G("系统拒绝您的大量请求，您刷新过快");
const std::string kMaintenance = G("<html>系统维护中，请稍后再来</html>");

// 429 and 503 read as SlowDown at every step, even with a good body, while 500 and 502 are server
// errors. The throttle page is SlowDown wherever it appears. Login needs the logged-in page or a
// known refusal in GBK; the same words in UTF-8 fail. Clock needs a real calendar time. ListPage
// and MyTasks take any 200 body; Accept and PaymentConfirmation need a non-empty one. Transfer
// failures take FailureReason's text, and Stopped and NotSent read as Stopped with no reason.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, ReadAnswerTable,
    ::testing::Values(
        // The login takes the logged-in page and the known refusals, nothing else.
        ReadingCase{Step::Login, Page(kLoggedIn), Reading::Expected, ""},
        ReadingCase{Step::Login, Page(G("用户名错误")), Reading::Expected, ""},
        ReadingCase{Step::Login, Page(G("密码错误")), Reading::Expected, ""},
        ReadingCase{Step::Login, Page(kLoggedIn, 404), Reading::Failure, "登录应答无法识别（HTTP 404）"},
        ReadingCase{Step::Login, Page(kMaintenance), Reading::Failure, "登录应答无法识别（HTTP 200）"},
        ReadingCase{Step::Login, Page(""), Reading::Failure, "登录应答无法识别（HTTP 200）"},
        ReadingCase{Step::Login, Page("我的谷仓 用户等级"), Reading::Failure, "登录应答无法识别（HTTP 200）"},  // UTF-8
        ReadingCase{Step::Login, Page(kThrottle), Reading::SlowDown, "平台拒绝刷新过快的请求"},
        ReadingCase{Step::Login, Page("", 429), Reading::SlowDown, "平台要求放慢请求（HTTP 429）"},
        ReadingCase{Step::Login, Page(kLoggedIn, 503), Reading::SlowDown, "平台要求放慢请求（HTTP 503）"},
        ReadingCase{Step::Login, Page("", 500), Reading::Failure, "平台服务器错误（HTTP 500）"},
        // The clock takes a page with a valid time.
        ReadingCase{Step::Clock, Page("time=2010-6-21 9:05:00')"), Reading::Expected, ""},
        ReadingCase{Step::Clock, Page("time=2010-2-30 9:05:00')"), Reading::Failure, "平台时间页无法识别（HTTP 200）"},
        ReadingCase{Step::Clock, Page("time=2010-6-21 9:05:00')", 404), Reading::Failure,
                    "平台时间页无法识别（HTTP 404）"},
        ReadingCase{Step::Clock, Page("", 503), Reading::SlowDown, "平台要求放慢请求（HTTP 503）"},
        // A list page without tasks is still a list page; any other status is not.
        ReadingCase{Step::ListPage, Page(""), Reading::Expected, ""},
        ReadingCase{Step::ListPage, Page(kMaintenance), Reading::Expected, ""},
        ReadingCase{Step::ListPage, Page(kThrottle), Reading::SlowDown, "平台拒绝刷新过快的请求"},
        ReadingCase{Step::ListPage, Page("", 429), Reading::SlowDown, "平台要求放慢请求（HTTP 429）"},
        ReadingCase{Step::ListPage, Page("<html>not here</html>", 404), Reading::Failure,
                    "平台应答无法识别（HTTP 404）"},
        ReadingCase{Step::ListPage, Page("", 502), Reading::Failure, "平台服务器错误（HTTP 502）"},
        ReadingCase{Step::MyTasks, Page(""), Reading::Expected, ""},
        ReadingCase{Step::MyTasks, Page("", 403), Reading::Failure, "平台应答无法识别（HTTP 403）"},
        // An accept or a confirmation needs a page to read its outcome from.
        ReadingCase{Step::Accept, Page(G("对不起，此任务已经被别人接手了！")), Reading::Expected, ""},
        ReadingCase{Step::Accept, Page(""), Reading::Failure, "平台应答无法识别（HTTP 200）"},
        ReadingCase{Step::Accept, Page(kThrottle), Reading::SlowDown, "平台拒绝刷新过快的请求"},
        ReadingCase{Step::Accept, Page(G("任务已经成功领取"), 503), Reading::SlowDown, "平台要求放慢请求（HTTP 503）"},
        ReadingCase{Step::Accept, Page(G("任务已经成功领取"), 404), Reading::Failure, "平台应答无法识别（HTTP 404）"},
        ReadingCase{Step::PaymentConfirmation, Page("ok"), Reading::Expected, ""},
        ReadingCase{Step::PaymentConfirmation, Page(""), Reading::Failure, "平台应答无法识别（HTTP 200）"},
        // Whatever the step: no answer at all, and the stop.
        ReadingCase{Step::ListPage, Failure(TransferFailure::TimedOut), Reading::Failure, "应答超时"},
        ReadingCase{Step::Login, Failure(TransferFailure::Refused), Reading::Failure, "连接被拒绝"},
        ReadingCase{Step::Accept, Failure(TransferFailure::RedirectNotFollowed), Reading::Failure,
                    "平台要求重发请求"},
        ReadingCase{Step::ListPage, Failure(TransferFailure::RedirectElsewhere, "elsewhere.example:8080"),
                    Reading::Failure, "平台把请求转到了别的网站：elsewhere.example:8080"},
        ReadingCase{Step::Login,
                    Failure(TransferFailure::UntrustedCertificate, "SSL certificate problem: self-signed certificate"),
                    Reading::Failure, "平台的证书不受信任：这是自签名的证书"},
        ReadingCase{Step::Accept, Failure(TransferFailure::Stopped), Reading::Stopped, ""},
        ReadingCase{Step::ListPage, Failure(TransferFailure::NotSent), Reading::Stopped, ""}));

// A failure of the proxy the request went through.
HttpResult ViaProxy(TransferFailure failure, long status) {
  HttpResult result = Failure(failure);
  result.status = status;
  result.proxy = "127.0.0.1:3128";
  return result;
}

TEST(FailureReason, NamesEachFailureInChinese) {
  struct Case {
    HttpResult result;
    const char* reason;
  };
  // Certificate failures are listed beside the fixed reasons. For these, the detail's library
  // message picks one specific reason.
  const std::vector<Case> cases = {
      {Failure(TransferFailure::Refused), "连接被拒绝"},
      {Failure(TransferFailure::Unreachable), "找不到平台主机"},
      {Failure(TransferFailure::Closed), "平台关闭了连接"},
      {Failure(TransferFailure::Reset), "连接被重置"},
      {Failure(TransferFailure::TimedOut), "应答超时"},
      {Failure(TransferFailure::Tls), "加密连接（TLS）失败"},
      {Failure(TransferFailure::Garbled), "平台应答无法识别"},
      {Failure(TransferFailure::TooLarge), "平台应答过大"},
      {Failure(TransferFailure::TooManyRedirects), "重定向次数过多"},
      {Failure(TransferFailure::Other), "网络错误"},
      {Failure(TransferFailure::UntrustedCertificate, "SSL certificate problem: certificate has expired"),
       "平台的证书不受信任：证书已过期"},
      {Failure(TransferFailure::UntrustedCertificate,
               "SSL certificate problem: unable to get local issuer certificate"),
       "平台的证书不受信任：签发者不在本机信任的证书里"},
      {Failure(TransferFailure::UntrustedCertificate,
               "SSL: no alternative certificate subject name matches target host name 'x'"),
       "平台的证书不受信任：证书上的名字与平台地址不符"},
      {Page("", 500), "平台服务器错误（HTTP 500）"},
      {ViaProxy(TransferFailure::ProxyRefused, 0), "代理服务器 127.0.0.1:3128 拒绝连接"},
      {ViaProxy(TransferFailure::ProxyUnreachable, 0), "找不到代理服务器 127.0.0.1:3128"},
      {ViaProxy(TransferFailure::ProxyFailed, 0), "代理服务器 127.0.0.1:3128 没有转发请求"},
      {ViaProxy(TransferFailure::ProxyFailed, 407), "代理服务器 127.0.0.1:3128 没有转发请求（要求登录，请检查代理用户名和密码）"},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureReason(c.result), G(c.reason)) << c.reason;
}

// The client against the fake platform, with every pause shrunk.
class PlatformClientTest : public ::testing::Test {
 protected:
  // The back-off runs from 40 ms to a 160 ms ceiling, and the throttle pause is 60 ms, as the
  // spacing tests below show.
  static constexpr ExchangeFigures kFigures{{40ms, 160ms}, 60ms, 300ms};

  // The engine's 5 s timeout is far above every pause here. The members are declared in the order
  // they must be built, with m_client after the objects it is given.
  PlatformClientTest()
      : m_requests(http::RequestOptions{5000ms}), m_client(m_requests, m_platform.baseUrl(), kFigures, m_watch) {}

  // One list-page exchange with the default request settings.
  StepAnswer List() { return m_client.Exchange(Step::ListPage, PlatformRequest{kListPath}, m_stop.get_token()); }
  // Answers the list page `answer` four times, then asks five times: the gaps between the
  // five requests must be at least `least`.
  void ExpectFourInARowSpaced(const fake::Answer& answer, Reading reading,
                              const std::vector<std::chrono::milliseconds>& least) {
    // Four answers are scripted in turn. The fifth request finds the script used up and gets the
    // platform's normal list page, read as Expected.
    for (int i = 0; i < 4; ++i) m_platform.Script(kListTarget, answer);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(List().reading, i < 4 ? reading : Reading::Expected);
    const auto arrivals = Arrivals(kListTarget);
    ASSERT_EQ(arrivals.size(), 5u);
    // Gaps are measured between arrival times at the platform, each against its own minimum.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_GE(arrivals[i + 1] - arrivals[i], least[i]) << i;
  }
  std::vector<Clock::time_point> Arrivals(const std::string& target) const {
    std::vector<Clock::time_point> times;
    for (const auto& request : m_platform.RequestsTo(target)) times.push_back(request.arrival);
    return times;
  }

  // The client is given paths relative to the platform directory, and they arrive under /platform/
  // as kListTarget shows.
  static constexpr const char* kListPath = "taobaoList.asp?looklei=1";
  const std::string kListTarget = "/platform/taobaoList.asp?looklei=1";

  fake::FakePlatform m_platform;
  http::RequestEngine m_requests;
  RecordingWatch m_watch;
  PlatformClient m_client;
  std::stop_source m_stop;
};

TEST_F(PlatformClientTest, FailuresInARowDoubleThePauseAndAreSaidOnceWithTheirRecovery) {
  // 40, 80, 160, 160 ms: the doubling stops at the ceiling.
  ExpectFourInARowSpaced(fake::Answer::Html("gone", 404), Reading::Failure, {40ms, 80ms, 160ms, 160ms});
  const auto calls = m_watch.Calls();
  // Exactly two calls are made. Failing comes at the first failure with the 40 ms pause. Answering
  // comes at the fifth request, and its spell spans at least 40+80+160+160 = 440 ms; the test
  // checks 400 ms.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, WatchKind::Failing);
  EXPECT_EQ(calls[0].reason, G("平台应答无法识别（HTTP 404）"));
  EXPECT_EQ(calls[0].duration, 40ms);
  EXPECT_EQ(calls[1].kind, WatchKind::Answering);
  EXPECT_GE(calls[1].duration, 400ms);
}

TEST_F(PlatformClientTest, ThePauseOfOneStepHoldsTheNextRequestOfAnyStep) {
  // A 500 to the login is a failure whose pause also holds the list request that follows. It is
  // checked as 35 ms from after the login returned, a little under the 40 ms first pause.
  m_platform.Script(std::string(fake::FakePlatform::kLoginTarget), fake::Answer::Html("", 500));
  EXPECT_EQ(m_client.Exchange(Step::Login, PlatformRequest{"k_shuazuan_lochuli.asp?chuli=login&urlfan=x", "POST"},
                              m_stop.get_token())
                .reading,
            Reading::Failure);
  const auto failedAt = Clock::now();
  EXPECT_EQ(List().reading, Reading::Expected);
  EXPECT_GE(Clock::now() - failedAt, 35ms);
  // Each step keeps its own spell: the list page's answer does not end the login's.
  EXPECT_TRUE(m_watch.CallsOf(WatchKind::Answering).empty());
  EXPECT_EQ(m_watch.CallsOf(WatchKind::Unreachable).size(), 1u);
  EXPECT_EQ(m_watch.CallsOf(WatchKind::Reachable).size(), 1u);
}

TEST_F(PlatformClientTest, TooManyRequestsAreAskedEverLessOftenAndSaidOnce) {
  // The throttle pause first (60 ms), then doubled up to the ceiling (160 ms).
  ExpectFourInARowSpaced(fake::Answer::Html("", 429), Reading::SlowDown, {60ms, 120ms, 160ms, 160ms});
  const auto calls = m_watch.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, WatchKind::SlowedDown);
  EXPECT_EQ(calls[0].reason, G("平台要求放慢请求（HTTP 429）"));
  // 429 is an answer: the platform is reachable.
  EXPECT_TRUE(m_watch.CallsOf(WatchKind::Unreachable).empty());
}

TEST_F(PlatformClientTest, TheThrottlePageKeepsItsPauseAndTheRequestMayNameItsOwn) {
  // Three throttle pages each space the next request by at least 60 ms but less than 115 ms, so,
  // unlike a 429, this pause is never doubled.
  for (int i = 0; i < 3; ++i) m_platform.Script(kListTarget, fake::Answer::Throttle());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(List().reading, Reading::SlowDown);
  PlatformRequest noPause{kListPath};
  // A request may carry its own throttlePause, here zero, which replaces the 60 ms after its
  // throttle page; the next request must follow within 55 ms.
  noPause.throttlePause = 0ms;
  m_platform.Script(kListTarget, fake::Answer::Throttle());
  EXPECT_EQ(m_client.Exchange(Step::ListPage, noPause, m_stop.get_token()).reading, Reading::SlowDown);
  const auto lastThrottle = Clock::now();
  EXPECT_EQ(List().reading, Reading::Expected);
  EXPECT_LT(Clock::now() - lastThrottle, 55ms);
  const auto arrivals = Arrivals(kListTarget);
  ASSERT_EQ(arrivals.size(), 5u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_GE(arrivals[i + 1] - arrivals[i], 60ms);
    EXPECT_LT(arrivals[i + 1] - arrivals[i], 115ms);  // never doubled
  }
  EXPECT_TRUE(m_watch.Calls().empty());  // the platform's own pacing: no line
}

TEST_F(PlatformClientTest, AStopDuringThePauseSendsNothing) {
  // After a 500 the next list request must wait out its pause. The stop ends that wait, so the
  // answer is Stopped and never left, and only the first request reached the platform.
  m_platform.Script(kListTarget, fake::Answer::Html("", 500));
  (void)List();
  m_stop.request_stop();
  const StepAnswer answer = List();
  EXPECT_EQ(answer.reading, Reading::Stopped);
  EXPECT_TRUE(answer.neverLeft());
  EXPECT_EQ(m_platform.RequestsTo(kListTarget).size(), 1u);
}

TEST_F(PlatformClientTest, ARequestThatDecidesNothingIsAbandonedWhenNoByteComes) {
  // A list answer 3 s late is abandoned as a timeout in under 1.5 s, well before the engine's 5 s.
  fake::Answer late = fake::Answer::Html("late");
  late.delay = 3000ms;
  m_platform.Script(kListTarget, late);
  const auto start = Clock::now();
  const StepAnswer answer = List();
  EXPECT_EQ(answer.reading, Reading::Failure);
  EXPECT_EQ(answer.reason, G("应答超时"));
  EXPECT_LT(Clock::now() - start, 1500ms);
  // An accept waits for its answer as long as the request engine allows.
  fake::Answer slowAccept = fake::Answer::Won();
  slowAccept.delay = 500ms;
  m_platform.Script("/platform/k_jieshou.asp?id=1", slowAccept);
  EXPECT_TRUE(m_client.Exchange(Step::Accept, PlatformRequest{"k_jieshou.asp?id=1"}, m_stop.get_token()).expected());
}

TEST(PlatformClientNobodyListening, AnAcceptThatCouldNotConnectNeverLeft) {
  // A platform is built and destroyed in this scope to obtain a port with no listener.
  int port = 0;
  {
    fake::FakePlatform gone;
    port = gone.port();
  }
  http::RequestEngine requests(http::RequestOptions{2000ms});
  RecordingWatch watch;
  PlatformClient client(requests, "http://127.0.0.1:" + std::to_string(port), ExchangeFigures{{40ms, 160ms}, 60ms, 300ms},
                        watch);
  std::stop_source stop;
  // A refused connection on an accept reads as Failure with the refused reason, and neverLeft is
  // true because the request never reached the platform. One Unreachable call is made.
  const StepAnswer answer = client.Exchange(Step::Accept, PlatformRequest{"k_jieshou.asp?id=1"}, stop.get_token());
  EXPECT_EQ(answer.reading, Reading::Failure);
  EXPECT_TRUE(answer.neverLeft());
  EXPECT_EQ(answer.reason, G("连接被拒绝"));
  ASSERT_EQ(watch.CallsOf(WatchKind::Unreachable).size(), 1u);
}

}  // namespace
}  // namespace velkor::platform
