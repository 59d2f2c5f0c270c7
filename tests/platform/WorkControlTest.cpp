// SPDX-License-Identifier: MIT
#include "platform/WorkControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "http/RequestEngine.h"
#include "support/RecordingClockSetter.h"
#include "support/RecordingWindow.h"
#include "text/Encoding.h"
#include "tools/fake-platform/FakePlatform.h"

namespace velkor::platform {
namespace {

using namespace std::chrono_literals;
using testing::RecordingClockSetter;
using testing::RecordingWindow;
using Kind = RecordingWindow::Kind;

// Converts a UTF-8 literal to the GBK bytes that the settings and the platform's pages use.
std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

// First field of the Pacing given to the context; the throttle test checks that consecutive login
// requests arrive at least this far apart.
constexpr int kThrottlePauseMs = 60;

// Defaults to the credentials that the fake platform's login accepts in the tests that reach the
// scan; tests change them through m_window.Edit.
settings::Settings Account(const char* name = "demo", const char* password = "demo123") {
  settings::Settings s;
  s.userName = G(name);
  s.password = G(password);
  return s;
}

// The Start button's work against the fake platform, with a scan body the test controls.
class WorkControlTest : public ::testing::Test {
 protected:
  // An empty baseUrl means the fake platform's own address. Members are built in declaration
  // order, so m_platform exists before m_context reads its URL, and m_work is built last from the
  // finished context, clock setter and the Scan callback.
  explicit WorkControlTest(std::string baseUrl = {})
      : m_window(Account()),
        m_requests(http::RequestOptions{std::chrono::milliseconds(3000)}),
        m_context{m_window, m_requests, baseUrl.empty() ? m_platform.baseUrl() : baseUrl, m_stop,
                  Pacing{kThrottlePauseMs, 10, 5}},
        m_work(m_context, m_clock, [this] { Scan(); }) {}

  // Runs on the work thread. It counts each call, and when m_scanWaitsForStop is set it blocks
  // until the stop flag reads 1, then sends one more request through the shared engine so a test
  // can see which cookies survive a Stop.
  void Scan() {
    ++m_scans;
    if (m_scanWaitsForStop) {
      while (m_stop.load() != 1) std::this_thread::sleep_for(1ms);
      m_requestAfterStop = true;
      (void)m_requests.HttpRequest(m_context.PlatformUrl("taobaoshua.asp"));
    }
  }

  // Waits until the work thread has returned the button to idle.
  bool WaitIdle(std::chrono::milliseconds timeout = 5s) {
    // Polls every millisecond against steady_clock and returns false on timeout, so a stuck work
    // thread fails the assertion instead of hanging the test.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (m_work.IsWorkRunning()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  // Returns the caption and enabled state of each Start button call, in the order the window
  // received them.
  std::vector<std::pair<std::string, bool>> ButtonStates() const {
    std::vector<std::pair<std::string, bool>> states;
    for (const auto& c : m_window.CallsOf(Kind::StartButton)) states.emplace_back(c.text, c.enabled);
    return states;
  }

  std::vector<fake::RecordedRequest> To(std::string_view prefix) const { return m_platform.RequestsTo(prefix); }

  fake::FakePlatform m_platform;
  RecordingWindow m_window;
  RecordingClockSetter m_clock;
  http::RequestEngine m_requests;
  // Starts at 1, the value the tests expect after a Stop click and the one Scan waits for.
  StopFlag m_stop{1};
  WorkContext m_context;
  // Atomic because the work thread writes it while the test thread reads it; m_scanWaitsForStop is
  // a plain bool because it is set before Start.
  std::atomic<int> m_scans{0};
  bool m_scanWaitsForStop = false;
  std::atomic<bool> m_requestAfterStop{false};
  // Declared last, so it is built after the members it is given and destroyed before them.
  WorkControl m_work;
};

// Copied into std::string so they can be passed as request prefixes and compared with recorded
// targets.
const std::string kLogin(fake::FakePlatform::kLoginTarget);
const std::string kClock(fake::FakePlatform::kClockTarget);

// Exactly one request goes out and nothing follows it; the button returns to idle before the
// message box appears, which is why the idle call comes before the message.
TEST_F(WorkControlTest, WrongUserNameShowsItsMessageAfterOneRequestAndReturnsToIdle) {
  m_window.Edit([](settings::Settings& s) { s.userName = G("nobody"); });
  m_work.OnStartClicked();
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(m_platform.Requests().size(), 1u);
  EXPECT_TRUE(To(kClock).empty());
  EXPECT_EQ(m_scans.load(), 0);
  EXPECT_EQ(m_work.lastLoginOutcome(), LoginOutcome::WrongUserName);

  const auto calls = m_window.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, Kind::StartButton);
  EXPECT_EQ(calls[0].text, StopCaption());
  EXPECT_FALSE(calls[0].enabled);
  EXPECT_EQ(calls[1].kind, Kind::StartButton);  // idle behind the message box
  EXPECT_EQ(calls[1].text, StartCaption());
  EXPECT_TRUE(calls[1].enabled);
  EXPECT_EQ(calls[2].kind, Kind::Message);
  EXPECT_EQ(calls[2].title, G("信息："));
  EXPECT_EQ(calls[2].text, G("你的用户名错误！"));
}

TEST_F(WorkControlTest, WrongPasswordShowsThePasswordMessage) {
  m_window.Edit([](settings::Settings& s) { s.password = G("guess"); });
  m_work.OnStartClicked();
  ASSERT_TRUE(WaitIdle());
  const auto messages = m_window.CallsOf(Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, G("您的密码错误"));
  EXPECT_TRUE(To(kClock).empty());
}

// Leading and trailing ASCII and ideographic spaces are trimmed from the name. The GBK name bytes
// are percent-encoded, a space becomes %20 and a plus becomes %2B, and the fixed image coordinates
// follow.
TEST_F(WorkControlTest, LoginBodyCarriesTheTrimmedEscapedNameAndPassword) {
  m_window.Edit([](settings::Settings& s) {
    s.userName = G(" 　张三 ");
    s.password = G("a b+c");
  });
  m_work.OnStartClicked();
  ASSERT_TRUE(WaitIdle());
  const auto logins = To(kLogin);
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].method, "POST");
  EXPECT_EQ(logins[0].body, "myname=%D5%C5%C8%FD&mypass=a%20b%2Bc&loginer.x=38&loginer.y=9");
  EXPECT_EQ(logins[0].Header("Referer"), m_platform.baseUrl() + kLogin);
}

// Three throttled answers, then a successful fourth login: five requests in all, the last a GET of
// the clock page. The button goes disabled Stop, enabled Stop while the scan runs, then enabled
// Start.
TEST_F(WorkControlTest, ThrottledThreeTimesThenLoggedInStartsTheWork) {
  m_platform.ScriptThrottle(kLogin, 3);
  m_platform.SetClockText("2010-6-21 9:05:00");
  m_work.OnStartClicked();
  ASSERT_TRUE(WaitIdle());

  const auto logins = To(kLogin);
  ASSERT_EQ(logins.size(), 4u);
  // Starts at 1 so each login is compared with the one before it.
  for (std::size_t i = 1; i < logins.size(); ++i) {
    EXPECT_GE(logins[i].arrival - logins[i - 1].arrival, std::chrono::milliseconds(kThrottlePauseMs)) << i;
  }
  const auto all = m_platform.Requests();
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[4].target, kClock);
  EXPECT_EQ(all[4].method, "GET");
  EXPECT_EQ(m_scans.load(), 1);
  EXPECT_EQ(m_work.lastLoginOutcome(), LoginOutcome::LoggedIn);

  const auto logs = m_window.CallsOf(Kind::Log);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].text, G("准备就绪，开始扫描。。。。\r\n"));
  EXPECT_EQ(logs[0].colour, Colour::Red);
  const std::vector<std::pair<std::string, bool>> expected = {
      {StopCaption(), false}, {StopCaption(), true}, {StartCaption(), true}};
  EXPECT_EQ(ButtonStates(), expected);
}

TEST_F(WorkControlTest, ClockIsSetFromAValidTimeOnly) {
  m_platform.SetClockText("2010-6-21 9:05:00");
  m_work.OnStartClicked();
  ASSERT_TRUE(WaitIdle());
  const auto times = m_clock.Times();
  ASSERT_EQ(times.size(), 1u);
  EXPECT_EQ(times[0], (LocalDateTime{2010, 6, 21, 9, 5, 0}));

  // A 30 February time cannot be parsed, so the clock setter is not called, yet the clock page is
  // still requested and the scan still runs.
  m_platform.SetClockText("2010-2-30 12:00:00");
  m_work.OnStartClicked();
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(To(kClock).size(), 2u);
  EXPECT_EQ(m_clock.Times().size(), 1u);  // 30 February does not exist
  EXPECT_EQ(m_scans.load(), 2);           // the work starts anyway
}

// Without the user level the login ends as NotReady: no clock request, no scan, no message and no
// log, and the button is back at Start.
TEST_F(WorkControlTest, LoggedInPageWithoutUserLevelEndsQuietly) {
  m_platform.SetLoginShowsLevel(false);
  m_work.OnStartClicked();
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(To(kLogin).size(), 1u);
  EXPECT_TRUE(To(kClock).empty());
  EXPECT_EQ(m_scans.load(), 0);
  EXPECT_TRUE(m_window.CallsOf(Kind::Message).empty());
  EXPECT_TRUE(m_window.CallsOf(Kind::Log).empty());
  EXPECT_EQ(m_window.Caption(), StartCaption());
  EXPECT_TRUE(m_window.ButtonEnabled());
  EXPECT_EQ(m_work.lastLoginOutcome(), LoginOutcome::NotReady);
}

// The two empty answers are followed by a third login at once. Scan waits for Stop, so the button
// is still disabled while the recorded calls are checked.
TEST_F(WorkControlTest, EmptyAnswersAreRetriedAtOnceWhileTheButtonStaysDisabled) {
  m_platform.Script(kLogin, fake::Answer::Empty());
  m_platform.Script(kLogin, fake::Answer::Empty());
  m_scanWaitsForStop = true;
  m_work.OnStartClicked();
  ASSERT_TRUE(m_window.WaitFor([](const auto& calls) { return calls.size() >= 2; }, 5s));
  EXPECT_EQ(To(kLogin).size(), 3u);
  const auto states = ButtonStates();
  EXPECT_EQ(states[0], std::make_pair(StopCaption(), false));
  m_work.OnStartClicked();  // Stop
  ASSERT_TRUE(WaitIdle());
}

// The Stop click shows the stopping caption and disables the button before it returns, while the
// work thread is still finishing.
TEST_F(WorkControlTest, StopWhileWorkingPurgesCookiesAndShowsStoppingAtOnce) {
  m_scanWaitsForStop = true;
  m_work.OnStartClicked();
  ASSERT_TRUE(m_window.WaitFor(
      [](const auto& calls) {
        return !calls.empty() && calls.back().kind == Kind::StartButton && calls.back().enabled;
      },
      5s));
  // The clock request went with the login's session cookie.
  ASSERT_EQ(To(kClock).size(), 1u);
  // The first clock request carries the session cookie set by the login.
  EXPECT_NE(To(kClock)[0].Header("Cookie"), "");

  m_work.OnStartClicked();  // Stop
  EXPECT_EQ(m_window.Caption(), StoppingCaption());
  EXPECT_FALSE(m_window.ButtonEnabled());
  EXPECT_EQ(m_stop.load(), 1);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(m_window.Caption(), StartCaption());
  EXPECT_TRUE(m_window.ButtonEnabled());
  // The same click emptied the cookie store: the scan's request after it carries none.
  ASSERT_TRUE(m_requestAfterStop.load());
  const auto clocks = To(kClock);
  ASSERT_EQ(clocks.size(), 2u);
  EXPECT_EQ(clocks[1].Header("Cookie"), "");
}

TEST_F(WorkControlTest, ANewStartAfterAStopLogsInAgain) {
  m_work.OnStartClicked();
  ASSERT_TRUE(WaitIdle());
  m_work.OnStartClicked();
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(To(kLogin).size(), 2u);
  EXPECT_EQ(m_scans.load(), 2);
}

// A platform that cannot be reached: every login attempt fails at once.
class UnreachablePlatformTest : public WorkControlTest {
 protected:
  // Port 1 on the loopback address, where every connection attempt fails.
  UnreachablePlatformTest() : WorkControlTest("http://127.0.0.1:1") {}
};

TEST_F(UnreachablePlatformTest, ClosingTheWindowEndsALoginThatCannotSucceed) {
  m_work.OnStartClicked();
  // After 50 ms the login is still retrying, not giving up, so only a stop ends it.
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(m_work.IsWorkRunning());
  EXPECT_EQ(m_window.Caption(), StopCaption());
  EXPECT_FALSE(m_window.ButtonEnabled());
  m_work.RequestStop();  // what the closing window does
  ASSERT_TRUE(WaitIdle(2s));
  EXPECT_EQ(m_window.Caption(), StartCaption());
  EXPECT_TRUE(m_window.CallsOf(Kind::Message).empty());
  EXPECT_EQ(m_scans.load(), 0);
  // An ended login shows no message box, runs no scan and records Stopped as its outcome.
  EXPECT_EQ(m_work.lastLoginOutcome(), LoginOutcome::Stopped);
}

TEST_F(UnreachablePlatformTest, AStopClickEndsTheLoginToo) {
  m_work.OnStartClicked();
  std::this_thread::sleep_for(20ms);
  m_work.OnStartClicked();
  EXPECT_EQ(m_window.Caption(), StoppingCaption());
  ASSERT_TRUE(WaitIdle(2s));
  EXPECT_EQ(m_window.Caption(), StartCaption());
  EXPECT_TRUE(m_window.ButtonEnabled());
}

}  // namespace
}  // namespace velkor::platform
