// SPDX-License-Identifier: MIT
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "grabbing/PublisherHistory.h"
#include "support/RecordingClockSetter.h"
#include "support/RecordingEvents.h"
#include "support/TempDir.h"
#include "text/Encoding.h"
#include "tools/fake-platform/FakePlatform.h"

namespace velkor::engine {
namespace {

using namespace std::chrono_literals;
using grabbing::LocalDate;
using grabbing::PublisherHistory;
using testing::RecordingEvents;
using Kind = RecordingEvents::Kind;
using Call = RecordingEvents::Call;

// Converts a UTF-8 literal to GBK bytes, so expected texts compare byte for byte with what the
// engine logs and sends, which these tests expect in GBK.
std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

// Pause after a throttled answer; tests check that repeated requests arrive at least this far
// apart.
constexpr auto kThrottlePause = 60ms;
// Length of one of the user's delay seconds, so a delay text of "3" means at least 60 ms between
// two requests.
constexpr auto kPerDelaySecond = 20ms;
// Fixed day for the engine and the history: it yields the list stamp "2010621" (no zero padding)
// and the history file name 20100621.XML.
const LocalDate kToday{2010, 6, 21};
constexpr auto kRequestTimeout = 1000ms;
// First failure back-off; the timed-out accept expects the log to give it as 0.1 seconds.
constexpr auto kFirstFailurePause = 100ms;
constexpr auto kClaimRetryWait = 30ms;

// An accept answer that comes too late: the engine gives up and returns an empty reply.
fake::Answer TooLate() {
  // Starts from a winning answer, so only the delay makes it fail: 1000 ms time-out plus 500 ms
  // means the reply arrives 500 ms after the engine stopped waiting.
  fake::Answer late = fake::Answer::Won();
  late.delay = kRequestTimeout + 500ms;
  return late;
}
// Held as a std::string so it can be both scripted and compared with recorded request targets.
const std::string kLogin(fake::FakePlatform::kLoginTarget);

// Settings for a run over zone 0 of one area with the first praise mode on and any deposit.
settings::Settings Working(int area) {
  // Only zone 0 is checked, and target and per-publisher limit are both "1", so a single win ends
  // the work with TargetReached; numbers stay text, as the settings hold them.
  settings::Settings s;
  s.userName = G("demo");
  s.password = G("demo123");
  s.shopArea = area;
  s.zones = {true, false, false, false};
  s.praiseNowText = true;
  s.depositMin = "0";
  s.depositMax = "1000";
  s.targetCount = "1";
  s.perPublisherLimit = "1";
  return s;
}

// The default deposit of 50.00 lies inside Working's bounds of 0 to 1000, so a default task passes
// the deposit filter.
fake::TaskSpec Task(int area, const char* publisher = "seller_a", const char* deposit = "50.00") {
  fake::TaskSpec listing;
  listing.area = area;
  listing.publisher = publisher;
  listing.deposit = deposit;
  return listing;
}

// Lets the grabbed-count calls be compared as the strings "1", "2", "3".
std::vector<std::string> Texts(const std::vector<Call>& calls) {
  std::vector<std::string> out;
  for (const Call& c : calls) out.push_back(c.text);
  return out;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
  // The size check comes first so that s.size() - suffix.size() cannot wrap around for a short s.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

class EngineTest : public ::testing::Test {
 protected:
  // Members are built in declaration order before this body runs, so the engine receives a
  // finished directory, platform, event recorder, settings and clock; the pause parameter lets a
  // subclass slow the throttle pause.
  explicit EngineTest(std::chrono::milliseconds throttlePause = kThrottlePause) : m_settings(Working(1)) {
    // An answer delayed beyond this time-out is the engine's empty reply.
    std::filesystem::create_directories(m_dir.path() / "LOG");
    EngineConfig config;
    config.baseUrl = m_platform.baseUrl();
    config.runDirectory = m_dir.path();
    config.request.timeout = kRequestTimeout;
    config.pacing.throttlePause = throttlePause;
    config.pacing.perDelaySecond = kPerDelaySecond;
    // A short idle pause keeps polls frequent, so the request counts waited for below arrive
    // within a few seconds.
    config.pacing.idlePassPause = 5ms;
    // Two back-off steps: 100 ms, then 400 ms.
    config.pacing.failureBackOff = {kFirstFailurePause, 4 * kFirstFailurePause};
    config.pacing.claimRetryWait = kClaimRetryWait;
    config.today = [] { return kToday; };
    // m_engine is declared last, so it is destroyed first, before the objects it was given.
    m_engine = std::make_unique<Engine>(m_events, m_settings, std::move(config), m_clock);
    // History is read once here; a test that writes a history file afterwards must call this again
    // to make the engine see it.
    m_engine->LoadPublisherHistory();
  }

  // Replacing the live settings before Start makes the next run read them.
  void Settings(const settings::Settings& s) { m_settings.Replace(s); }

  // Presses Start and waits until the work has ended by itself.
  void RunToTheEnd(std::chrono::milliseconds timeout = 10s) {
    // The same button toggles; tests press it a second time to stop a running work.
    m_engine->work().OnStartClicked();
    // A failed ASSERT here only leaves this helper, but gtest still records it as a fatal failure.
    ASSERT_TRUE(WaitIdle(timeout)) << "the work did not end";
  }

  // Polls every millisecond; returns false once the deadline passes while the work is still
  // running.
  bool WaitIdle(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (m_engine->work().IsWorkRunning()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  bool WaitForLog(const std::string& gbkPiece, std::chrono::milliseconds timeout = 5s) {
    return m_events.WaitFor(
        [&](const std::vector<Call>& calls) {
          // Matches a piece of any log line, so a test can wait for a message without knowing its
          // task prefix.
          for (const Call& c : calls)
            if (c.kind == Kind::Log && c.text.find(gbkPiece) != std::string::npos) return true;
          return false;
        },
        timeout);
  }

  std::string AcceptTarget(int id) const {
    for (const auto& t : m_platform.Tasks())
      if (t.id == id) return "/platform/" + t.listing.acceptPath;
    return {};
  }

  std::vector<fake::RecordedRequest> To(std::string_view prefix) const { return m_platform.RequestsTo(prefix); }

  // How many of the day's history records on disk name the publisher.
  int RecordsOnDisk(const char* publisher) const {
    // A separate history over the same directory and day reads only what reached the disk, not the
    // engine's memory; the load result is discarded.
    PublisherHistory saved(m_dir.path(), [] { return kToday; });
    (void)saved.Load();
    return saved.AcceptedFrom(publisher);
  }

  // The log's texts after the ready line.
  std::vector<Call> WorkLog() const {
    auto logs = m_events.CallsOf(Kind::Log);
    // Only a leading ready line is dropped, so index 0 of the result is the first line about a
    // task.
    if (!logs.empty() && logs.front().text == G("准备就绪，开始扫描。。。。\r\n")) logs.erase(logs.begin());
    return logs;
  }

  testing::TempDir m_dir;
  fake::FakePlatform m_platform;
  RecordingEvents m_events;
  // Starts as Working(1): area 1 unless a test replaces it through Settings.
  LiveSettings m_settings;
  testing::RecordingClockSetter m_clock;
  std::unique_ptr<Engine> m_engine;
};

// Happy path: one task, target 1, so the single win must announce, log, list, count, record and
// stop.
TEST_F(EngineTest, AWonTaskIsAnnouncedRecordedAndCounted) {
  const int id = m_platform.AddTask(Task(1, "seller_a", "50.00"));
  RunToTheEnd();

  ASSERT_EQ(m_platform.WonTaskIds(), std::vector<int>{id});
  const auto task = m_platform.Tasks().front().listing;
  // Shared prefix of the violet and red lines: publisher, order number, deposit, time and status.
  const std::string line = G("姓名：seller_a 订单号：") + text::Utf8ToGbk(task.orderNumber) +
                           G(" 单保金额：50.00 发布时间：2010-6-21 9:05:00 发布状态：等待任务接手人");
  const auto log = WorkLog();
  // Exactly three lines: violet announcement, red win, red target reached.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].text, line + G("此任务可以接手...开始判断任务配置\r\n"));
  EXPECT_EQ(log[0].colour, Colour::Violet);
  EXPECT_EQ(log[1].text, line + G("此任务乎合条件已经接手\r\n继续扫描......\r\n"));
  EXPECT_EQ(log[1].colour, Colour::Red);
  EXPECT_EQ(log[2].text, G("您已经达到您规定的任务数了!!\r\n"));
  EXPECT_EQ(log[2].colour, Colour::Red);

  // The front end's announcement, the won line, the list line, then the count.
  std::vector<Call> after;
  bool seen = false;
  // Collects every call from the Won event on, skipping state changes and the end, to check the
  // front end's order.
  for (const Call& c : m_events.Calls()) {
    if (c.kind == Kind::Won) seen = true;
    if (seen && c.kind != Kind::State && c.kind != Kind::Ended) after.push_back(c);
  }
  ASSERT_GE(after.size(), 5u);
  EXPECT_EQ(after[0].task.publisher, "seller_a");
  EXPECT_EQ(after[0].task.deposit, "50.00");
  EXPECT_EQ(after[1].kind, Kind::Log);
  EXPECT_EQ(after[2].kind, Kind::Accepted);
  // The accepted-list line differs from the log prefix: "元" follows the deposit and the status is
  // left out.
  EXPECT_EQ(after[2].text, G("姓名：seller_a 订单号：") + text::Utf8ToGbk(task.orderNumber) +
                               G(" 单保金额：50.00元 发布时间：2010-6-21 9:05:00\r\n"));
  EXPECT_EQ(after[2].colour, Colour::Red);
  EXPECT_EQ(after[3].kind, Kind::GrabbedCount);
  EXPECT_EQ(after[3].count, 1);
  EXPECT_EQ(m_engine->grabbedCount(), 1);

  // The win was written to the day's history file, not only counted in memory.
  EXPECT_EQ(RecordsOnDisk("seller_a"), 1);
  EXPECT_EQ(m_events.State(), WorkState::Idle);
  EXPECT_EQ(m_engine->lastWorkEnd(), WorkEnd::TargetReached);
}

TEST_F(EngineTest, AnUnreadableHistoryFileIsKeptAsideAndSaidInRed) {
  // File name follows the fixed day; the content is XML cut off mid-element.
  const std::filesystem::path file = m_dir.path() / "LOG" / "20100621.XML";
  std::ofstream(file, std::ios::binary) << "<list><config><miss><name>cut short";
  // Reloading after the file is written makes the engine read the broken file.
  m_engine->LoadPublisherHistory();
  const auto problems = m_events.CallsOf(Kind::Problem);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].text.find(G("无法读取")), std::string::npos);
  EXPECT_TRUE(EndsWith(problems[0].text, "\r\n"));
  EXPECT_FALSE(std::filesystem::exists(file));
  int keptAside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(m_dir.path() / "LOG")) {
    // Counts files renamed with the prefix "20100621.XML.bad-"; exactly one must exist and the
    // original is gone.
    keptAside += entry.path().filename().string().rfind("20100621.XML.bad-", 0) == 0;
  }
  EXPECT_EQ(keptAside, 1);
}

TEST_F(EngineTest, AFailedHistorySaveIsSaidAndTheWinStillCounts) {
  // LOG is a file: the day's history cannot be written.
  std::filesystem::remove_all(m_dir.path() / "LOG");
  // A regular file named LOG blocks creation of the history directory.
  std::ofstream(m_dir.path() / "LOG") << "x";
  m_platform.AddTask(Task(1, "seller_a"));
  RunToTheEnd();
  // Said when the save fails, and again at the end of the work, which tries once more.
  const auto problems = m_events.CallsOf(Kind::Problem);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].text.rfind(G("发布人记录保存失败"), 0), 0u) << text::GbkToUtf8(problems[0].text);
  const std::string file = (m_dir.path() / "LOG" / "20100621.XML").string();
  EXPECT_EQ(problems[1].text.rfind(G(("工作结束时仍有 1 条发布人记录未能保存到 " + file + "：").c_str()), 0), 0u)
      << text::GbkToUtf8(problems[1].text);
  EXPECT_EQ(m_engine->UnsavedHistoryRecords(), 1);
  EXPECT_EQ(m_engine->StatisticsSnapshot().historySaveFailures, 2u);  // at the win and at the end
  // A failed save does not take the win away: count and accepted line still appear.
  EXPECT_EQ(m_engine->grabbedCount(), 1);
  EXPECT_EQ(m_events.CallsOf(Kind::Accepted).size(), 1u);
}

TEST_F(EngineTest, ListUrlsCarryTheDayStampAndFollowTheCheckedZones) {
  auto s = Working(1);
  // Zones 0 and 2 checked; target 9 so no early stop ends the polling.
  s.zones = {true, false, true, false};
  s.targetCount = "9";
  Settings(s);
  m_engine->work().OnStartClicked();
  // Six requests are enough for three list pages after the login and the clock call.
  ASSERT_TRUE(m_platform.WaitForRequests(6, 5s));
  m_engine->work().RequestStop();
  ASSERT_TRUE(WaitIdle(5s));
  const auto lists = To("/platform/taobaoList.asp");
  ASSERT_GE(lists.size(), 3u);
  // Only zone 0's page carries the day stamp; after zone 2 the walk returns to zone 0, cycling
  // over the checked zones.
  EXPECT_EQ(lists[0].target, "/platform/taobaoList.asp?looklei=0&time=2010621");
  EXPECT_EQ(lists[1].target, "/platform/taobaoList.asp?looklei=2");
  EXPECT_EQ(lists[2].target, "/platform/taobaoList.asp?looklei=0&time=2010621");
  EXPECT_EQ(lists[0].method, "GET");
}

TEST_F(EngineTest, AcceptPathWithPjieIsAPostWithTheTrimmedTakerAccount) {
  const int id = m_platform.AddTask(Task(2));
  auto s = Working(2);
  // The account has a full-width space in front and an ASCII space behind; both must be trimmed.
  s.takerAccount = G("　小号 ");
  Settings(s);
  RunToTheEnd();
  const auto accepts = To(AcceptTarget(id));
  ASSERT_EQ(accepts.size(), 1u);
  EXPECT_EQ(accepts[0].method, "POST");
  EXPECT_NE(AcceptTarget(id).find("pjie"), std::string::npos);
  // The body carries the account's raw GBK bytes, with no percent encoding.
  EXPECT_EQ(accepts[0].body, "thexiaohao=" + G("小号"));
  EXPECT_EQ(accepts[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(m_platform.WonTaskIds(), std::vector<int>{id});
}

TEST_F(EngineTest, AnyOtherAcceptPathIsAPlainGet) {
  const int id = m_platform.AddTask(Task(1));
  RunToTheEnd();
  const auto accepts = To(AcceptTarget(id));
  ASSERT_EQ(accepts.size(), 1u);
  EXPECT_EQ(accepts[0].method, "GET");
  EXPECT_EQ(accepts[0].body, "");
  // A GET sends no body, so it must not send a Content-Length header either.
  EXPECT_FALSE(accepts[0].HasHeader("Content-Length"));
}

TEST_F(EngineTest, AThrottledAcceptIsRepeatedAfterThePause) {
  const int id = m_platform.AddTask(Task(1));
  // Two throttled answers, then a win: three accepts in all, each at least one pause after the
  // last.
  m_platform.ScriptThrottle(AcceptTarget(id), 2);
  RunToTheEnd();
  const auto accepts = To(AcceptTarget(id));
  ASSERT_EQ(accepts.size(), 3u);
  for (std::size_t i = 1; i < accepts.size(); ++i)
    EXPECT_GE(accepts[i].arrival - accepts[i - 1].arrival, kThrottlePause);
  EXPECT_EQ(m_engine->grabbedCount(), 1);
}

TEST_F(EngineTest, FixedDelayWaitsTheUsersSecondsAfterAThrottledAccept) {
  const int id = m_platform.AddTask(Task(1));
  m_platform.ScriptThrottle(AcceptTarget(id), 1);
  auto s = Working(1);
  s.delayEnabled = true;
  s.delaySeconds = "3";
  Settings(s);
  RunToTheEnd();
  const auto accepts = To(AcceptTarget(id));
  ASSERT_EQ(accepts.size(), 2u);
  // 3 delay seconds × 20 ms each = at least 60 ms between the throttled accept and its repeat.
  EXPECT_GE(accepts[1].arrival - accepts[0].arrival, 3 * kPerDelaySecond);
}

TEST_F(EngineTest, AnAcceptThatTimesOutDropsStoredCookiesLogsInAgainAndIsReportedUnknown) {
  const int id = m_platform.AddTask(Task(1));
  // A login that leaves a persistent and a session cookie.
  fake::Answer login = fake::Answer::LoggedIn();
  // One persistent cookie with an expiry date and one session cookie without one.
  login.headerLines = {"Set-Cookie: keep=yes; expires=Fri, 01 Jan 2100 00:00:00 GMT; path=/",
                       "Set-Cookie: sess=1; path=/"};
  m_platform.Script(kLogin, login);
  // Only the first accept is scripted to arrive too late; the next one wins.
  m_platform.Script(AcceptTarget(id), TooLate());
  RunToTheEnd();

  const auto requests = m_platform.Requests();
  std::vector<std::string> order;
  for (const auto& r : requests)
    if (r.target == kLogin || r.target == AcceptTarget(id)) order.push_back(r.target == kLogin ? "login" : "accept");
  // The first accept fails, the re-login follows, the next pass wins the task.
  EXPECT_EQ(order, (std::vector<std::string>{"login", "accept", "login", "accept"}));
  const auto accepts = To(AcceptTarget(id));
  ASSERT_EQ(accepts.size(), 2u);
  // Before the failure the accept sent the persistent cookie; the re-login must omit it but still
  // send the session cookie.
  EXPECT_NE(accepts[0].Header("Cookie").find("keep=yes"), std::string::npos);
  const auto logins = To(kLogin);
  ASSERT_EQ(logins.size(), 2u);
  const std::string relogCookies = logins[1].Header("Cookie");
  EXPECT_EQ(relogCookies.find("keep=yes"), std::string::npos) << relogCookies;
  EXPECT_NE(relogCookies.find("sess=1"), std::string::npos) << relogCookies;

  // The violet line, the platform's failure and the unknown outcome; the next sighting
  // asks again, and the accept's answer ends the spell.
  const auto task = m_platform.Tasks().front().listing;
  const std::string line = G("姓名：seller_a 订单号：") + text::Utf8ToGbk(task.orderNumber) +
                           G(" 单保金额：50.00 发布时间：2010-6-21 9:05:00 发布状态：等待任务接手人");
  const auto log = WorkLog();
  ASSERT_GE(log.size(), 4u);
  // The failure line gives the first back-off of 100 ms as 0.1 seconds.
  EXPECT_EQ(log[1].text, G("连接平台失败：应答超时，0.1 秒后重试\r\n"));
  EXPECT_EQ(log[1].colour, Colour::Red);
  EXPECT_EQ(log[2].text, G("接手结果未知：") + line + G("，请到平台核对\r\n"));
  EXPECT_EQ(log[2].colour, Colour::Red);
  int recovered = 0;
  // Exactly one recovery line follows the spell of failures.
  for (const Call& c : log) recovered += c.text.rfind(G("平台已恢复应答，中断了 "), 0) == 0;
  EXPECT_EQ(recovered, 1);
  // An unknown outcome must never be worded as a task lost to a faster taker.
  for (const Call& c : log) EXPECT_EQ(c.text.find(G("同时有")), std::string::npos) << c.text;
  EXPECT_EQ(m_events.CallsOf(Kind::Unknown).size(), 1u);
  // The second accept wins, so the work still ends with a count of 1.
  EXPECT_EQ(m_engine->grabbedCount(), 1);
}

TEST_F(EngineTest, ATaskLostToAFasterTakerIsSaidInBlueAndNeverAskedForAgain) {
  // The platform answers the accept as lost to another taker.
  const int id = m_platform.AddTask(Task(1), fake::AcceptOutcome::Lost);
  auto s = Working(1);
  s.zones = {true, true, false, false};  // the task stays on zone 1's page, taken
  Settings(s);
  const std::string missed = G("此任务您抢的时候同时有人再抢，很报谦软件没帮您抢到.因为别人比抢的早。\r\n继续扫描......\r\n");
  m_engine->work().OnStartClicked();
  ASSERT_TRUE(WaitForLog(missed));
  // Six more requests after the current count prove polling goes on after the loss.
  ASSERT_TRUE(m_platform.WaitForRequests(m_platform.Requests().size() + 6, 5s));  // polls go on
  m_engine->work().RequestStop();
  ASSERT_TRUE(WaitIdle(5s));
  const auto log = WorkLog();
  // Only the violet line and the blue miss: the task, still listed, is not announced again.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].colour, Colour::Blue);
  EXPECT_TRUE(EndsWith(log[1].text, missed)) << log[1].text;
  // One accept only: a lost task is not asked for a second time.
  EXPECT_EQ(To(AcceptTarget(id)).size(), 1u);
  EXPECT_TRUE(m_events.CallsOf(Kind::Accepted).empty());
  EXPECT_EQ(m_engine->grabbedCount(), 0);
}

TEST_F(EngineTest, AReLoginThePlatformRefusesStopsTheScanWithARedLine) {
  const int id = m_platform.AddTask(Task(1));
  // The accept times out; the first login is scripted to succeed and the second to fail with a
  // wrong password.
  m_platform.Script(AcceptTarget(id), TooLate());
  m_platform.Script(kLogin, fake::Answer::LoggedIn());
  m_platform.Script(kLogin, fake::Answer::WrongPassword());
  RunToTheEnd();
  // Two logins: the start and the one refused re-login.
  EXPECT_EQ(To(kLogin).size(), 2u);
  // The violet line, the accept's failure, the unknown outcome, then the refused login.
  const auto log = WorkLog();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[2].text.rfind(G("接手结果未知："), 0), 0u);
  EXPECT_EQ(log[3].colour, Colour::Red);
  EXPECT_EQ(log[3].text, G("重新登录被平台拒绝：您的密码错误！软件自动停止扫描.....\r\n"));
  EXPECT_TRUE(m_platform.WonTaskIds().empty());
  EXPECT_EQ(m_events.State(), WorkState::Idle);
  EXPECT_EQ(m_engine->lastWorkEnd(), WorkEnd::ReloginRefused);
}

TEST_F(EngineTest, ARefusedUserStopsTheScanAfterThePlatformsMessage) {
  m_platform.AddTask(Task(1), fake::AcceptOutcome::Refused);
  auto s = Working(1);
  // Target 5, so the stop cannot come from the count.
  s.targetCount = "5";
  Settings(s);
  RunToTheEnd();
  const auto log = WorkLog();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].text, G("对不起，您的等级积分小于此任务要求的积分，不能接手此任务！软件自动停止扫描.....\r\n"));
  EXPECT_EQ(log[1].colour, Colour::Red);
  EXPECT_EQ(log[2].colour, Colour::Blue);
  EXPECT_EQ(m_engine->lastWorkEnd(), WorkEnd::PlatformRefused);
  // The last request is the refused accept: nothing is fetched after it.
  EXPECT_EQ(m_platform.Requests().back().target, AcceptTarget(m_platform.Tasks().front().id));
}

TEST_F(EngineTest, TheThirdWinOfTargetThreeLogsTheTargetAndStops) {
  // Four tasks from four publishers, so no per-publisher limit interferes with a target of 3.
  for (const char* p : {"p1", "p2", "p3", "p4"}) m_platform.AddTask(Task(1, p));
  auto s = Working(1);
  s.targetCount = "3";
  Settings(s);
  RunToTheEnd();
  EXPECT_EQ(m_platform.WonTaskIds().size(), 3u);
  EXPECT_EQ(m_engine->grabbedCount(), 3);
  // Each win sends the new count, in order, with no gaps.
  EXPECT_EQ(Texts(m_events.CallsOf(Kind::GrabbedCount)), (std::vector<std::string>{"1", "2", "3"}));
  const auto log = WorkLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().text, G("您已经达到您规定的任务数了!!\r\n"));
  // The walk ends at once: the fourth task is not even announced.
  int announced = 0;
  // Three violet announcements: the fourth task is never reached.
  for (const Call& c : log) announced += c.colour == Colour::Violet;
  EXPECT_EQ(announced, 3);
  // The walk ends on the third accept; no list page follows it.
  EXPECT_EQ(m_platform.Requests().back().target.find("/platform/k_jieshou.asp"), 0u);
}

TEST_F(EngineTest, TheSecondTaskOfAPublisherAtItsDailyLimitIsPassedOver) {
  m_platform.AddTask(Task(1, "same"));
  // Two tasks from one publisher with a daily limit of 1: the first is won and the second must be
  // passed over.
  m_platform.AddTask(Task(1, "same"));
  auto s = Working(1);
  s.autoFilter = true;
  s.perPublisherLimit = "1";
  s.targetCount = "9";
  Settings(s);
  m_engine->work().OnStartClicked();
  ASSERT_TRUE(WaitForLog(G("此人的任务已接手过，条件性放弃扫描此任务。")));
  m_engine->work().OnStartClicked();  // Stop
  ASSERT_TRUE(WaitIdle(5s));
  EXPECT_EQ(m_platform.WonTaskIds().size(), 1u);
  const auto log = WorkLog();
  ASSERT_GE(log.size(), 4u);
  // Order is violet, red win, violet, then the purple pass-over line.
  EXPECT_EQ(log[3].colour, Colour::Purple);
  // The passed-over task adds no second record.
  EXPECT_EQ(RecordsOnDisk("same"), 1);
}

TEST_F(EngineTest, AHistoryRecordCountsOnlyForItsOwnName) {
  // "sam" is contained in "same" but is another publisher.
  {
    PublisherHistory earlier(m_dir.path(), [] { return kToday; });
    // A history record for "same" is written to disk before the engine reloads.
    ASSERT_TRUE(earlier.Record("same"));
  }
  m_engine->LoadPublisherHistory();
  m_platform.AddTask(Task(1, "sam"));
  auto s = Working(1);
  s.autoFilter = true;
  s.perPublisherLimit = "1";
  Settings(s);
  RunToTheEnd();
  // The prefix "sam" wins despite the record: names match whole, not by containment.
  EXPECT_EQ(m_engine->grabbedCount(), 1);
}

TEST_F(EngineTest, ABlacklistedPublisherGetsABlackLineAndNoRequest) {
  m_platform.AddTask(Task(1, "lisi"));
  auto s = Working(1);
  // Names are split on a full-width comma and trimmed of the space, so "lisi" matches.
  s.publisherBlacklist = G("zhangsan， lisi");
  // Without any history the per-publisher limit cannot be the reason the task is refused.
  s.autoFilter = true;  // no history: the limit does not reject
  Settings(s);
  m_engine->work().OnStartClicked();
  ASSERT_TRUE(WaitForLog(G("此人是您黑名单的人员")));
  m_engine->work().RequestStop();
  ASSERT_TRUE(WaitIdle(5s));
  // No accept is sent for a blacklisted publisher.
  EXPECT_TRUE(To("/platform/k_jieshou.asp").empty());
  const auto log = WorkLog();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[1].colour, Colour::Black);
  EXPECT_TRUE(EndsWith(log[1].text, G("此人是您黑名单的人员，放弃接手此任务。\r\n继续扫描......\r\n")));
}

TEST_F(EngineTest, ARefusedTaskIsLoggedOncePerRunHoweverOftenItIsPolled) {
  m_platform.AddTask(Task(1, "lisi"));
  auto s = Working(1);
  s.publisherBlacklist = "lisi";
  Settings(s);
  for (int run = 1; run <= 2; ++run) {
    // Clearing requests makes each run wait for its own twelve requests.
    m_platform.ClearRequests();
    m_engine->work().OnStartClicked();
    ASSERT_TRUE(m_platform.WaitForRequests(12, 5s));  // login, clock and ten polls at least
    m_engine->work().RequestStop();
    ASSERT_TRUE(WaitIdle(5s));
    // Each run says it once: the violet line and the black one.
    int violet = 0;
    int black = 0;
    for (const Call& c : m_events.CallsOf(Kind::Log)) {
      violet += c.colour == Colour::Violet;
      black += c.colour == Colour::Black;
    }
    // Log calls build up across runs, so after run n the totals are n: one violet and one black
    // per run.
    EXPECT_EQ(violet, run);
    EXPECT_EQ(black, run);
  }
}

TEST_F(EngineTest, DepositBoundsAreInclusive) {
  m_platform.AddTask(Task(1, "a", "50.00"));
  auto s = Working(1);
  // With min = max = 50, the deposit 50.00 sits on both bounds and is still won.
  s.depositMin = "50";
  s.depositMax = "50";
  Settings(s);
  RunToTheEnd();
  EXPECT_EQ(m_engine->grabbedCount(), 1);
}

TEST_F(EngineTest, ADepositOutsideTheBoundsIsDroppedWithoutALine) {
  m_platform.AddTask(Task(1, "a", "0.50"));
  auto s = Working(1);
  s.depositMin = "1";
  s.depositMax = "100";
  Settings(s);
  m_engine->work().OnStartClicked();
  ASSERT_TRUE(m_platform.WaitForRequests(5, 5s));
  m_engine->work().RequestStop();
  ASSERT_TRUE(WaitIdle(5s));
  // Any line logged must be violet; no rejection line of another colour is written.
  for (const Call& c : WorkLog()) EXPECT_EQ(c.colour, Colour::Violet);
  EXPECT_TRUE(To("/platform/k_jieshou.asp").empty());
}

TEST_F(EngineTest, WonTaskConfirmsPaymentWhenAsked) {
  const int id = m_platform.AddTask(Task(2));
  auto s = Working(2);
  // Payment is confirmed after a win only when asked, using the taker account.
  s.confirmPayment = true;
  s.takerAccount = "buyer";
  Settings(s);
  RunToTheEnd();
  EXPECT_EQ(m_platform.PaidTaskIds(), std::vector<int>{id});
  const auto log = WorkLog();
  // Four lines, with the red payment line right after the announcement.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1].text, G("您已经支付成功，必须立刻通知对方回本平台 确认发货.....\r\n"));
  EXPECT_EQ(log[1].colour, Colour::Red);
}

TEST_F(EngineTest, TheUtf8ZonesAreReadAfterConversionWhateverThePacing) {
  struct Pacing {
    const char* name;
    bool delay;
    bool adaptive;
  };
  // Three pacing modes × two areas = six runs on one engine.
  for (const Pacing pacing : {Pacing{"smart", false, false}, Pacing{"fixed", true, false},
                              Pacing{"adaptive", false, true}}) {
    for (const int area : {2, 3}) {
      const int id = m_platform.AddTask(Task(area, "utf", "150"));
      auto s = Working(area);
      s.zones = {false, false, false, true};
      s.delayEnabled = pacing.delay;
      s.delaySeconds = "1";
      s.adaptivePacing = pacing.adaptive;
      // Each run's target is one above the wins so far, e.g. after two wins the target is "3", so
      // every run stops after its own single win.
      s.targetCount = std::to_string(m_engine->grabbedCount() + 1);
      Settings(s);
      RunToTheEnd();
      const auto won = m_platform.WonTaskIds();
      EXPECT_EQ(std::count(won.begin(), won.end(), id), 1) << pacing.name << " area " << area;
    }
  }
}

TEST_F(EngineTest, EqualCountTextsEndTheScanBeforeAnyListRequest) {
  auto s = Working(1);
  // An empty target with an empty count box counts as reached at once, so no list page is fetched.
  s.targetCount = "";
  Settings(s);
  RunToTheEnd();
  EXPECT_TRUE(To("/platform/taobaoList.asp").empty());
  EXPECT_EQ(m_events.State(), WorkState::Idle);
  EXPECT_EQ(m_engine->lastWorkEnd(), WorkEnd::TargetReached);
}

TEST_F(EngineTest, NoShopAreaFetchesNothingUntilStop) {
  auto s = Working(0);
  s.targetCount = "3";
  Settings(s);
  m_engine->work().OnStartClicked();
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(m_engine->work().IsWorkRunning());
  m_engine->work().OnStartClicked();  // Stop
  ASSERT_TRUE(WaitIdle(5s));
  // Area 0 fetches no list: only the login and one other page are ever requested.
  for (const auto& r : m_platform.Requests()) EXPECT_TRUE(r.target == kLogin || r.target == "/platform/taobaoshua.asp");
}

TEST_F(EngineTest, FixedDelayPacingWaitsAndMovesOnWithoutRefetching) {
  auto s = Working(1);
  s.zones = {true, true, false, false};
  s.delayEnabled = true;
  s.delaySeconds = "3";
  s.targetCount = "3";
  Settings(s);
  // Zone 0's first page is throttled once.
  m_platform.ScriptThrottle(fake::FakePlatform::ListTarget(1, 0, "2010621"), 1);
  m_engine->work().OnStartClicked();
  ASSERT_TRUE(m_platform.WaitForRequests(5, 5s));
  m_engine->work().RequestStop();
  ASSERT_TRUE(WaitIdle(5s));
  const auto lists = To("/platform/taobaoList.asp");
  ASSERT_GE(lists.size(), 3u);
  // After the throttle, fixed pacing waits the delay and moves on to zone 1 instead of fetching
  // zone 0 again.
  EXPECT_EQ(lists[1].target, "/platform/taobaoList.asp?looklei=1");
  EXPECT_GE(lists[1].arrival - lists[0].arrival, 3 * kPerDelaySecond);
}

TEST_F(EngineTest, AnAcceptPathWithWhiteSpaceIsNeverRequestedAndCountsAsMissed) {
  fake::TaskSpec listing = Task(1);
  // The path has a space and a protocol token in it; the engine sends no such request.
  listing.acceptPath = "k_jieshou.asp?id=1 HTTP/1.1";
  m_platform.AddTask(listing);
  auto s = Working(1);
  s.targetCount = "3";
  Settings(s);
  m_engine->work().OnStartClicked();
  ASSERT_TRUE(WaitForLog(G("此任务您抢的时候同时有人再抢")));
  m_engine->work().RequestStop();
  ASSERT_TRUE(WaitIdle(5s));
  for (const auto& r : m_platform.Requests()) EXPECT_EQ(r.target.find("/platform/k_jieshou.asp"), std::string::npos);
  // Still one login: since nothing was sent, nothing failed and no re-login happens.
  EXPECT_EQ(To(kLogin).size(), 1u);  // no re-login either: nothing was sent
  const auto log = WorkLog();
  ASSERT_GE(log.size(), 2u);
  // The refused path is reported as a blue miss, the same as a lost task.
  EXPECT_EQ(log[1].colour, Colour::Blue);
}

TEST_F(EngineTest, SmartPacingRefetchesAThrottledZoneAfterEachPause) {
  auto s = Working(1);
  s.adaptivePacing = false;
  Settings(s);
  const std::string zone0 = fake::FakePlatform::ListTarget(1, 0, "2010621");
  // Three throttles on zone 0, then its page lists the task.
  m_platform.ScriptThrottle(zone0, 3);
  m_platform.AddTask(Task(1));
  RunToTheEnd();
  const auto lists = To("/platform/taobaoList.asp");
  // Four list fetches, all zone 0: smart pacing asks for the same zone again after each pause.
  ASSERT_EQ(lists.size(), 4u);
  for (std::size_t i = 1; i < lists.size(); ++i) {
    EXPECT_EQ(lists[i].target, zone0);
    EXPECT_GE(lists[i].arrival - lists[i - 1].arrival, kThrottlePause);
  }
  EXPECT_EQ(m_engine->grabbedCount(), 1);
}

class SlowBackOffTest : public EngineTest {
 protected:
  // A 10-second throttle pause makes any wait that is not cut short by a stop plainly visible.
  SlowBackOffTest() : EngineTest(10s) {}
};

TEST_F(SlowBackOffTest, StopDuringASmartBackOffEndsItAtOnce) {
  auto s = Working(1);
  s.targetCount = "3";
  s.adaptivePacing = false;
  Settings(s);
  // Five throttles keep the engine in a long pause after the first page.
  m_platform.ScriptThrottle(fake::FakePlatform::ListTarget(1, 0, "2010621"), 5);
  m_engine->work().OnStartClicked();
  ASSERT_TRUE(m_platform.WaitForRequests(3, 5s));  // login, clock, the first list page
  // Gives the engine time to enter its pause before Stop is pressed.
  std::this_thread::sleep_for(30ms);
  const auto stopAt = std::chrono::steady_clock::now();
  m_engine->work().OnStartClicked();  // Stop
  ASSERT_TRUE(WaitIdle(2s));
  // Stop cut the 10-second pause short, well under one second.
  EXPECT_LT(std::chrono::steady_clock::now() - stopAt, 1s);
  // No second page was fetched after the stop.
  EXPECT_EQ(To("/platform/taobaoList.asp").size(), 1u);
  EXPECT_EQ(m_events.State(), WorkState::Idle);
}

}  // namespace
}  // namespace velkor::engine
