// SPDX-License-Identifier: MIT
#include "engine/WorkControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "EditSettings.h"
#include "grabbing/PublisherHistory.h"
#include "http/RequestEngine.h"
#include "support/RecordingClockSetter.h"
#include "support/RecordingEvents.h"
#include "support/TempDir.h"
#include "text/Encoding.h"
#include "tools/fake-platform/FakePlatform.h"

namespace velkor::engine {
namespace {

using namespace std::chrono_literals;
using testing::RecordingClockSetter;
using testing::RecordingEvents;
using Kind = RecordingEvents::Kind;
using State = WorkState;

// Converts UTF-8 to GBK. The settings, login bodies and log lines in these tests are in GBK, so
// expected texts are compared byte for byte in that encoding.
std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

// The pacing given to the context allows 60 ms after a throttle answer. The failure back-off
// starts at 100 ms and doubles, but never beyond 200 ms. Three closed connections in a row are
// therefore followed by pauses of 100, 200 and 200 ms.
constexpr auto kThrottlePause = 60ms;
constexpr auto kFirstFailurePause = 100ms;
constexpr auto kLongestFailurePause = 200ms;

settings::Settings Account(const char* name = "demo", const char* password = "demo123") {
  settings::Settings s;
  s.userName = G(name);
  s.password = G(password);
  return s;
}

// The Start button's work against the fake platform, with a scan body the test controls.
class WorkControlTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, not in initializer order. So m_platform exists before
  // its baseUrl() is read, and m_dir and m_platformClock exist before m_history uses them. The
  // history takes its day from the platform clock. An empty baseUrl means the fake platform; the
  // unreachable fixture passes another address.
  explicit WorkControlTest(std::string baseUrl = {})
      : m_settings(Account()),
        m_requests(http::RequestOptions{std::chrono::milliseconds(3000)}),
        m_context(m_events, m_settings, m_requests, baseUrl.empty() ? m_platform.baseUrl() : baseUrl,
                  Pacing{kThrottlePause, 10ms, 5ms, {kFirstFailurePause, kLongestFailurePause}}),
        m_history(m_dir.path(), grabbing::PlatformToday(m_platformClock)),
        m_keeper(m_history, m_events),
        m_work(m_context, m_clock, m_platformClock, m_keeper, [this] { Scan(); }) {}

  // Counts each scan. It throws to stand for an unexpected failure, or it waits until the stop has
  // been requested and then sends one request. That request lands on the clock-page target and
  // shows whether cookies survived the stop.
  void Scan() {
    ++m_scans;
    if (m_scanThrows) throw std::runtime_error("disk on fire");
    if (m_scanWaitsForStop) {
      while (!m_context.Stopped()) std::this_thread::sleep_for(1ms);
      m_requestAfterStop = true;
      (void)m_requests.Send(m_context.platform.Url("taobaoshua.asp")).body;
    }
  }

  // Waits until the work thread has returned the button to idle.
  bool WaitIdle(std::chrono::milliseconds timeout = 5s) {
    // Polls every millisecond until the work thread is no longer running, and returns false once
    // the timeout has passed.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (m_work.IsWorkRunning()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  std::vector<fake::RecordedRequest> To(std::string_view prefix) const { return m_platform.RequestsTo(prefix); }

  fake::FakePlatform m_platform;
  RecordingEvents m_events;
  LiveSettings m_settings;
  RecordingClockSetter m_clock;
  http::RequestEngine m_requests;
  WorkContext m_context;
  // These fields are atomic because the work thread writes them while the test thread reads them.
  // The two plain flags are set only before the work starts.
  std::atomic<int> m_scans{0};
  bool m_scanWaitsForStop = false;
  bool m_scanThrows = false;
  std::atomic<bool> m_requestAfterStop{false};
  // The platform's time is read in the Asia/Shanghai zone, UTC+8. The clock test's 1277082300 is
  // therefore 2010-06-21 01:05:00 UTC, which is 9:05 on the platform.
  platform::PlatformClock m_platformClock{*platform::PlatformTimeZone::Load("Asia/Shanghai")};
  velkor::testing::TempDir m_dir;
  grabbing::PublisherHistory m_history;
  HistoryKeeper m_keeper;
  WorkControl m_work;
};

// The two targets kept as strings for To and Script.
const std::string kLogin(fake::FakePlatform::kLoginTarget);
const std::string kClock(fake::FakePlatform::kClockTarget);

// A refused name costs exactly one request: no clock read and no scan. The events come in a fixed
// order: the logging-in state, the end, then idle, and only then the message box.
TEST_F(WorkControlTest, WrongUserNameShowsItsMessageAfterOneRequestAndReturnsToIdle) {
  EditSettings(m_settings, [](settings::Settings& s) { s.userName = G("nobody"); });
  m_work.OnStartClicked();
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(m_platform.Requests().size(), 1u);
  EXPECT_TRUE(To(kClock).empty());
  EXPECT_EQ(m_scans.load(), 0);
  EXPECT_EQ(m_work.lastWorkEnd(), WorkEnd::LoginRefused);

  const auto calls = m_events.Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].kind, Kind::State);
  EXPECT_EQ(calls[0].state, State::LoggingIn);
  EXPECT_EQ(calls[1].kind, Kind::Ended);
  EXPECT_EQ(calls[1].end, WorkEnd::LoginRefused);
  EXPECT_EQ(calls[2].kind, Kind::State);  // idle behind the message box
  EXPECT_EQ(calls[2].state, State::Idle);
  EXPECT_EQ(calls[3].kind, Kind::Message);
  EXPECT_EQ(calls[3].title, G("信息："));
  EXPECT_EQ(calls[3].text, G("你的用户名错误！"));
}

TEST_F(WorkControlTest, WrongPasswordShowsThePasswordMessage) {
  EditSettings(m_settings, [](settings::Settings& s) { s.password = G("guess"); });
  m_work.OnStartClicked();
  ASSERT_TRUE(WaitIdle());
  const auto messages = m_events.CallsOf(Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, G("您的密码错误"));
  EXPECT_TRUE(To(kClock).empty());
}

// Leading and trailing spaces are trimmed, the full-width one included. The name is sent as its
// GBK bytes, percent-escaped. In the password a space becomes %20 and a plus %2B. The two loginer
// fields are fixed values.
TEST_F(WorkControlTest, LoginBodyCarriesTheTrimmedEscapedNameAndPassword) {
  EditSettings(m_settings, [](settings::Settings& s) {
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

// Three throttle pages and then a real login: four logins, each at least the throttle pause after
// the one before, then a GET of the clock page as the fifth request. The scan returns at once, so
// the states run LoggingIn, Working, Idle.
TEST_F(WorkControlTest, ThrottledThreeTimesThenLoggedInStartsTheWork) {
  m_platform.ScriptThrottle(kLogin, 3);
  m_platform.SetClockText("2010-6-21 9:05:00");
  m_work.OnStartClicked();
  ASSERT_TRUE(WaitIdle());

  const auto logins = To(kLogin);
  ASSERT_EQ(logins.size(), 4u);
  for (std::size_t i = 1; i < logins.size(); ++i) {
    EXPECT_GE(logins[i].arrival - logins[i - 1].arrival, kThrottlePause) << i;
  }
  const auto all = m_platform.Requests();
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[4].target, kClock);
  EXPECT_EQ(all[4].method, "GET");
  EXPECT_EQ(m_scans.load(), 1);
  const auto logs = m_events.CallsOf(Kind::Log);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].text, G("准备就绪，开始扫描。。。。\r\n"));
  EXPECT_EQ(logs[0].colour, Colour::Red);
  EXPECT_EQ(m_events.States(), (std::vector<State>{State::LoggingIn, State::Working, State::Idle}));
}

// The first start sets the clock once. In the second start the impossible date is asked for three
// times, taking the clock requests from one to four. No second instant is set, and the scan still
// runs.
TEST_F(WorkControlTest, ClockIsSetFromAValidTimeOnly) {
  m_platform.SetClockText("2010-6-21 9:05:00");
  m_work.OnStartClicked();
  ASSERT_TRUE(WaitIdle());
  const auto times = m_clock.Instants();
  ASSERT_EQ(times.size(), 1u);
  EXPECT_EQ(times[0].time_since_epoch().count(), 1277082300);  // 9:05 in the platform's zone

  // 30 February does not exist: asked three times, said, and the work starts anyway.
  m_platform.SetClockText("2010-2-30 12:00:00");
  m_work.OnStartClicked();
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(To(kClock).size(), 4u);
  EXPECT_EQ(m_clock.Instants().size(), 1u);
  EXPECT_EQ(m_scans.load(), 2);
  const auto logs = m_events.LogTexts();
  EXPECT_NE(std::find(logs.begin(), logs.end(),
                      G("读取平台时间失败：平台时间页无法识别（HTTP 200），本机时钟没有改动。\r\n")),
            logs.end());
}

TEST_F(WorkControlTest, AClockPageRefusedWithTooManyRequestsIsSaidAndTheWorkStarts) {
  // Scripts 503, 429, 503 in that order: i == 1 is the 429.
  for (int i = 0; i < 3; ++i) m_platform.Script(kClock, fake::Answer::Html("", i == 1 ? 429 : 503));
  m_work.OnStartClicked();
  ASSERT_TRUE(WaitIdle());
  // Only one retry line is logged for the three answers. The failure line names the last answer,
  // 503, and the work starts with the clock untouched.
  const auto clocks = To(kClock);
  ASSERT_EQ(clocks.size(), 3u);
  EXPECT_GE(clocks[1].arrival - clocks[0].arrival, kThrottlePause);
  EXPECT_TRUE(m_clock.Instants().empty());
  EXPECT_EQ(m_scans.load(), 1);
  const auto logs = m_events.CallsOf(Kind::Log);
  ASSERT_EQ(logs.size(), 3u);
  EXPECT_EQ(logs[0].text, G("平台要求放慢请求（HTTP 503），0.1 秒后再试\r\n"));
  EXPECT_EQ(logs[1].text, G("读取平台时间失败：平台要求放慢请求（HTTP 503），本机时钟没有改动。\r\n"));
  EXPECT_EQ(logs[2].text, G("准备就绪，开始扫描。。。。\r\n"));
}

// The platform is far ahead of this machine and the clock cannot be set. The record for bob is
// written under the platform's date by a second history whose day is fixed to it. Before the
// start, the keeper holds the machine's day (count 0). Once the clock page has been read, it holds
// the platform's day (count 1).
TEST_F(WorkControlTest, TheHistoryOfThePlatformsDayIsTakenOnceItsClockHasBeenRead) {
  // The platform is on another day than this machine (its clock cannot be set here).
  const std::string platformDay = "2030-1-2 0:00:05";
  m_platform.SetClockText(platformDay);
  m_clock.RefuseWith(EPERM);
  const std::filesystem::path theirFile = m_history.FileFor({2030, 1, 2});
  std::filesystem::create_directories(theirFile.parent_path());
  {
    grabbing::PublisherHistory theirs(m_dir.path(), [] { return grabbing::LocalDate{2030, 1, 2}; });
    (void)theirs.Load();
    ASSERT_TRUE(theirs.Record("bob"));
  }
  m_keeper.Load();
  EXPECT_EQ(m_keeper.history().AcceptedFrom("bob"), 0);  // the machine's day
  m_work.OnStartClicked();
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(m_keeper.history().AcceptedFrom("bob"), 1);
}

// Without the right to set the clock, the platform's time is kept as an offset and said
// once, as a notice; a later start says nothing again.
TEST_F(WorkControlTest, AClockThatCannotBeSetIsLeftAloneAndSaidOnce) {
  // Both starts try to set the clock and are refused, so the setter records two attempts. Only the
  // first start says so, as a Notice line. The platform clock keeps a non-zero offset instead.
  m_platform.SetClockText("2010-6-21 9:05:00");
  m_clock.RefuseWith(EPERM);
  m_work.OnStartClicked();
  ASSERT_TRUE(WaitIdle());
  m_work.OnStartClicked();
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(m_clock.Instants().size(), 2u);
  std::vector<RecordingEvents::Call> notices;
  for (const auto& c : m_events.CallsOf(Kind::Log))
    if (c.colour == Colour::Notice) notices.push_back(c);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text.rfind(G("本机时钟没有改动（"), 0), 0u) << text::GbkToUtf8(notices[0].text);
  EXPECT_NE(m_platformClock.Offset().count(), 0);
}

// A login page without the user level ends the work as LoginNotReady. There is no clock read, no
// scan, no message and no log line.
TEST_F(WorkControlTest, LoggedInPageWithoutUserLevelEndsQuietly) {
  m_platform.SetLoginShowsLevel(false);
  m_work.OnStartClicked();
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(To(kLogin).size(), 1u);
  EXPECT_TRUE(To(kClock).empty());
  EXPECT_EQ(m_scans.load(), 0);
  EXPECT_TRUE(m_events.CallsOf(Kind::Message).empty());
  EXPECT_TRUE(m_events.CallsOf(Kind::Log).empty());
  EXPECT_EQ(m_events.State(), State::Idle);
  EXPECT_EQ(m_work.lastWorkEnd(), WorkEnd::LoginNotReady);
}

// An empty 200 page, then a 404 maintenance page, then the normal login. The pauses before the
// second and third logins are at least 100 ms and 200 ms (doubling). The three log lines are one
// failure line, one recovery line and the ready line. No Unreachable event is raised, because
// every attempt got an answer.
TEST_F(WorkControlTest, EmptyOrUnrecognisedAnswersAreAskedAgainOnlyAfterTheBackOffAndSaidOnce) {
  m_platform.Script(kLogin, fake::Answer::Html(""));
  m_platform.Script(kLogin, fake::Answer::Html("<html>维护中</html>", 404));
  m_scanWaitsForStop = true;
  m_work.OnStartClicked();
  ASSERT_TRUE(m_events.WaitFor(
      [](const auto& calls) {
        return !calls.empty() && calls.back().kind == Kind::State && calls.back().state == State::Working;
      },
      5s));
  const auto logins = To(kLogin);
  ASSERT_EQ(logins.size(), 3u);
  EXPECT_GE(logins[1].arrival - logins[0].arrival, kFirstFailurePause);
  EXPECT_GE(logins[2].arrival - logins[1].arrival, 2 * kFirstFailurePause);
  const auto logs = m_events.CallsOf(Kind::Log);
  ASSERT_EQ(logs.size(), 3u);
  EXPECT_EQ(logs[0].text, G("连接平台失败：登录应答无法识别（HTTP 200），0.1 秒后重试\r\n"));
  EXPECT_EQ(logs[1].text.rfind(G("平台已恢复应答，中断了 "), 0), 0u);
  // The platform answered all along: it was never unreachable.
  EXPECT_TRUE(m_events.CallsOf(Kind::Unreachable).empty());
  m_work.OnStartClicked();  // Stop
  ASSERT_TRUE(WaitIdle());
}

// Three closed connections before the normal login make four logins. The third pause is capped at
// the longest, 200 ms. So the Reachable event's downtime is at least 100 + 200 + 200 = 500 ms.
TEST_F(WorkControlTest, ConnectionsClosedWithoutAnswerAreRetriedAfterADoublingPauseSaidOnce) {
  for (int i = 0; i < 3; ++i) m_platform.Script(kLogin, fake::Answer::Empty());
  m_scanWaitsForStop = true;
  m_work.OnStartClicked();
  ASSERT_TRUE(m_events.WaitFor(
      [](const auto& calls) {
        return !calls.empty() && calls.back().kind == Kind::State && calls.back().state == State::Working;
      },
      5s));
  const auto logins = To(kLogin);
  ASSERT_EQ(logins.size(), 4u);
  EXPECT_GE(logins[1].arrival - logins[0].arrival, kFirstFailurePause);
  EXPECT_GE(logins[2].arrival - logins[1].arrival, 2 * kFirstFailurePause);
  EXPECT_GE(logins[3].arrival - logins[2].arrival, kLongestFailurePause);
  EXPECT_EQ(m_events.States(), (std::vector<State>{State::LoggingIn, State::Working}));

  // One line when the platform fails, one when it answers again; none per retry.
  const auto logs = m_events.CallsOf(Kind::Log);
  ASSERT_EQ(logs.size(), 3u);
  EXPECT_EQ(logs[0].text, G("连接平台失败：平台关闭了连接，0.1 秒后重试\r\n"));
  EXPECT_EQ(logs[0].colour, Colour::Red);
  const std::string back = G("平台已恢复应答，中断了 ");
  EXPECT_EQ(logs[1].text.substr(0, back.size()), back) << logs[1].text;
  EXPECT_EQ(logs[1].colour, Colour::Red);
  EXPECT_EQ(logs[2].text, G("准备就绪，开始扫描。。。。\r\n"));
  const auto down = m_events.CallsOf(Kind::Unreachable);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].text, G("平台关闭了连接"));
  const auto up = m_events.CallsOf(Kind::Reachable);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_GE(up[0].downFor, kFirstFailurePause + 2 * kFirstFailurePause + kLongestFailurePause);
  m_work.OnStartClicked();  // Stop
  ASSERT_TRUE(WaitIdle());
}

// The scan holds the work in Working until the stop. The click must show Stopping and set Stopped
// before it returns, without waiting for the work thread.
TEST_F(WorkControlTest, StopWhileWorkingPurgesCookiesAndShowsStoppingAtOnce) {
  m_scanWaitsForStop = true;
  m_work.OnStartClicked();
  ASSERT_TRUE(m_events.WaitFor(
      [](const auto& calls) {
        return !calls.empty() && calls.back().kind == Kind::State && calls.back().state == State::Working;
      },
      5s));
  // The clock request went with the login's session cookie.
  ASSERT_EQ(To(kClock).size(), 1u);
  EXPECT_NE(To(kClock)[0].Header("Cookie"), "");

  m_work.OnStartClicked();  // Stop
  EXPECT_EQ(m_events.State(), State::Stopping);
  EXPECT_TRUE(m_context.Stopped());
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(m_events.State(), State::Idle);
  EXPECT_EQ(m_work.lastWorkEnd(), WorkEnd::StoppedByUser);
  // The same click emptied the cookie store: the scan's request after it carries none.
  ASSERT_TRUE(m_requestAfterStop.load());
  const auto clocks = To(kClock);
  ASSERT_EQ(clocks.size(), 2u);
  EXPECT_EQ(clocks[1].Header("Cookie"), "");
}

// Each start logs in afresh: two starts give two logins and two scans.
TEST_F(WorkControlTest, ANewStartAfterAStopLogsInAgain) {
  m_work.OnStartClicked();
  ASSERT_TRUE(WaitIdle());
  m_work.OnStartClicked();
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(To(kLogin).size(), 2u);
  EXPECT_EQ(m_scans.load(), 2);
}

// The exception's message follows the red prefix as it is. The work ends as Failed and returns to
// idle.
TEST_F(WorkControlTest, AnUnexpectedErrorIsSaidInRedBeforeTheWorkEnds) {
  m_scanThrows = true;
  m_work.OnStartClicked();
  ASSERT_TRUE(WaitIdle());
  const auto logs = m_events.CallsOf(Kind::Log);
  ASSERT_EQ(logs.size(), 2u);  // the ready line, then what ended the work
  EXPECT_EQ(logs[1].text, G("工作意外中止：") + "disk on fire\r\n");
  EXPECT_EQ(logs[1].colour, Colour::Red);
  EXPECT_EQ(m_work.lastWorkEnd(), WorkEnd::Failed);
  EXPECT_EQ(m_events.State(), State::Idle);
}

// A platform that cannot be reached: every login attempt fails at once.
class UnreachablePlatformTest : public WorkControlTest {
 protected:
  // Replaces the fake platform's address in the context with an address where, as the comment
  // above states, every login attempt fails at once.
  UnreachablePlatformTest() : WorkControlTest("http://127.0.0.1:1") {}
};

// After 50 ms the login is still retrying with back-off. RequestStop alone ends it within two
// seconds, with no message and no scan.
TEST_F(UnreachablePlatformTest, ClosingTheWindowEndsALoginThatCannotSucceed) {
  m_work.OnStartClicked();
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(m_work.IsWorkRunning());
  EXPECT_EQ(m_events.State(), State::LoggingIn);
  m_work.RequestStop();  // what the closing window does
  ASSERT_TRUE(WaitIdle(2s));
  EXPECT_EQ(m_events.State(), State::Idle);
  EXPECT_TRUE(m_events.CallsOf(Kind::Message).empty());
  EXPECT_EQ(m_scans.load(), 0);
  EXPECT_EQ(m_work.lastWorkEnd(), WorkEnd::StoppedByUser);
}

// A second click during the failing login shows Stopping at once and reaches idle within two
// seconds.
TEST_F(UnreachablePlatformTest, AStopClickEndsTheLoginToo) {
  m_work.OnStartClicked();
  std::this_thread::sleep_for(20ms);
  m_work.OnStartClicked();
  EXPECT_EQ(m_events.State(), State::Stopping);
  ASSERT_TRUE(WaitIdle(2s));
  EXPECT_EQ(m_events.State(), State::Idle);
}

}  // namespace
}  // namespace velkor::engine
