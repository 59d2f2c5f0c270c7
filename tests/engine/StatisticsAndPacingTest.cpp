// SPDX-License-Identifier: MIT
// The run's figures and the adaptive pacing, with the real engine against the fake
// platform: the statistics count what the platform itself saw, and the pacing learns a
// gap once the platform throttles.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/Engine.h"
#include "support/RecordingClockSetter.h"
#include "support/RecordingEvents.h"
#include "support/TempDir.h"
#include "text/Encoding.h"
#include "tools/fake-platform/FakePlatform.h"

namespace velkor::engine {
namespace {

using namespace std::chrono_literals;
using testing::RecordingEvents;
using Kind = RecordingEvents::Kind;

std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

settings::Settings Working() {
  settings::Settings s;
  s.userName = G("demo");
  s.password = G("demo123");
  s.shopArea = 1;
  s.zones = {true, true, false, false};
  s.praiseNowText = true;
  s.depositMin = "0";
  s.depositMax = "1000";
  s.targetCount = "2";
  return s;
}

class StatisticsAndPacingTest : public ::testing::Test {
 protected:
  StatisticsAndPacingTest() : m_settings(Working()) {
    EngineConfig config;
    config.baseUrl = m_platform.baseUrl();
    config.runDirectory = m_dir.path();
    config.request.timeout = 3s;
    config.pacing.throttlePause = 30ms;
    config.today = [] { return grabbing::LocalDate{2010, 6, 21}; };
    m_engine = std::make_unique<Engine>(m_events, m_settings, std::move(config), m_clock);
  }

  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = 10s) {
    m_engine->work().OnStartClicked();
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(2ms);
    m_engine->work().RequestStop();
    const auto idle = std::chrono::steady_clock::now() + 5s;
    while (m_engine->work().IsWorkRunning() && std::chrono::steady_clock::now() < idle) {
      std::this_thread::sleep_for(1ms);
    }
    m_engine->work().JoinWork();
    return done();
  }

  testing::TempDir m_dir;
  fake::FakePlatform m_platform;
  RecordingEvents m_events;
  LiveSettings m_settings;
  testing::RecordingClockSetter m_clock;
  std::unique_ptr<Engine> m_engine;
};

TEST_F(StatisticsAndPacingTest, TheRunsFiguresAreWhatThePlatformSaw) {
  EXPECT_EQ(m_engine->StatisticsSnapshot().polls, 0u);  // before any run
  // A blacklisted task on either side of the two to win, so that one is judged before the
  // second win ends the walk, whichever way the page lists them.
  fake::TaskSpec task;
  task.publisher = "blocked";
  m_platform.AddTask(task);
  task.publisher = "seller_a";
  m_platform.AddTask(task);
  task.publisher = "seller_b";
  m_platform.AddTask(task);
  task.publisher = "blocked";
  m_platform.AddTask(task);
  m_settings.Edit([](settings::Settings& s) { s.publisherBlacklist = "blocked"; });
  m_engine->work().OnStartClicked();
  ASSERT_TRUE(m_events.WaitFor(
      [](const auto& calls) {
        return !calls.empty() && calls.back().kind == Kind::State && calls.back().state == WorkState::Idle;
      },
      10s));
  m_engine->work().JoinWork();

  const statistics::Snapshot s = m_engine->StatisticsSnapshot();
  EXPECT_EQ(s.polls, m_platform.RequestsTo("/platform/taobaoList.asp").size());
  EXPECT_EQ(s.won, 2u);
  EXPECT_EQ(s.acceptRequests, m_platform.RequestsTo("/platform/k_jieshou.asp").size());
  EXPECT_EQ(s.lost + s.unknown, 0u);
  EXPECT_GE(s.refused[statistics::RuleIndex(statistics::Rule::Blacklist)], 1u);
  EXPECT_GE(s.tasksSeen, 3u);
  EXPECT_GE(s.tasksJudged, 3u);
  EXPECT_EQ(s.roundTrip.count, s.polls);
  EXPECT_EQ(s.reaction.count, 2u);
  // The won task's event carries the same reaction the statistics counted.
  const auto wins = m_events.CallsOf(Kind::Won);
  ASSERT_EQ(wins.size(), 2u);
  EXPECT_LE(wins[0].reaction, std::chrono::duration_cast<std::chrono::milliseconds>(s.reaction.p95) + 1ms);
}

TEST_F(StatisticsAndPacingTest, AdaptivePacingLearnsAGapOnceThePlatformThrottles) {
  m_platform.SetThrottle({.requests = 4, .window = 400ms});
  m_settings.Edit([](settings::Settings& s) {
    s.adaptivePacing = true;
    s.targetCount = "9";
  });
  const std::string notice = G("自适应刷新：间隔调整为");
  // The pause after the throttle page is counted once it is over, before the next poll.
  ASSERT_TRUE(RunUntil([&] {
    for (const auto& c : m_events.CallsOf(Kind::Log))
      if (c.text.rfind(notice, 0) == 0) return m_engine->StatisticsSnapshot().backoff.count() > 0;
    return false;
  }));
  for (const auto& c : m_events.CallsOf(Kind::Log)) {
    if (c.text.rfind(notice, 0) == 0) {
      EXPECT_EQ(c.colour, Colour::Notice);
    }
  }
  const statistics::Snapshot s = m_engine->StatisticsSnapshot();
  EXPECT_GT(s.pacingGap.count(), 0);
  EXPECT_GT(s.pacingLearnedRate, 0.0);
  EXPECT_GE(s.throttlePages, 1u);
  EXPECT_GT(s.backoff.count(), 0);
}

TEST_F(StatisticsAndPacingTest, SmartPacingLearnsNothing) {
  m_platform.SetThrottle({.requests = 4, .window = 400ms});
  m_settings.Edit([](settings::Settings& s) { s.targetCount = "9"; });
  ASSERT_TRUE(RunUntil([&] { return m_platform.ThrottledAnswers() >= 2; }));
  for (const auto& c : m_events.CallsOf(Kind::Log)) EXPECT_NE(c.text.rfind(G("自适应刷新"), 0), 0u);
  EXPECT_EQ(m_engine->StatisticsSnapshot().pacingGap.count(), 0);
}

// One pacing for the whole run of the program: a new Start (as a re-login) polls with the gap
// already learned instead of learning it again through throttle pages.
TEST_F(StatisticsAndPacingTest, TheLearnedGapOutlivesTheWork) {
  // A window shorter than the pause after a throttle page, so that each page ends its streak.
  m_platform.SetThrottle({.requests = 2, .window = 25ms});
  m_settings.Edit([](settings::Settings& s) {
    s.adaptivePacing = true;
    s.targetCount = "9";
  });
  ASSERT_TRUE(RunUntil([&] { return m_engine->StatisticsSnapshot().pacingGap >= 8ms; }));
  const auto learned = m_engine->StatisticsSnapshot().pacingGap;

  m_platform.SetThrottle({});  // the limit is gone: nothing new to learn in this run
  const std::size_t throttledBefore = m_platform.ThrottledAnswers();
  m_platform.ClearRequests();
  const std::string zone0 = fake::FakePlatform::ListTarget(1, 0, "2010621");
  const std::string zone1 = fake::FakePlatform::ListTarget(1, 1, "2010621");
  const auto lists = [&] {
    std::vector<fake::RecordedRequest> found;
    for (auto& r : m_platform.Requests())
      if (r.target == zone0 || r.target == zone1) found.push_back(std::move(r));
    return found;
  };
  ASSERT_TRUE(RunUntil([&] { return lists().size() >= 6; }));
  const std::vector<fake::RecordedRequest> polls = lists();
  EXPECT_EQ(m_platform.ThrottledAnswers(), throttledBefore);
  for (std::size_t i = 1; i < polls.size(); ++i) {
    // Back to back on loopback they come well under a millisecond apart.
    EXPECT_GE(polls[i].arrival - polls[i - 1].arrival, learned * 3 / 4) << "poll " << i;
  }
}

}  // namespace
}  // namespace velkor::engine
