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
#include <vector>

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
  StatisticsAndPacingTest() : m_settings(Working()) { StartProgram(); }

  // A new engine over the same run directory, as a new run of the program has.
  void StartProgram(std::chrono::milliseconds throttlePause = 30ms) {
    m_engine.reset();
    EngineConfig config;
    config.baseUrl = m_platform.baseUrl();
    config.runDirectory = m_dir.path();
    config.request.timeout = 3s;
    config.pacing.throttlePause = throttlePause;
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

  // Adaptive pacing against a limit whose window is shorter than the pause after a throttle
  // page, so that each page ends its streak; runs until a gap is learned and returns it.
  std::chrono::microseconds LearnAGap() {
    m_platform.SetThrottle({.requests = 2, .window = 25ms});
    m_settings.Edit([](settings::Settings& s) {
      s.adaptivePacing = true;
      s.targetCount = "9";
    });
    EXPECT_TRUE(RunUntil([&] { return m_engine->StatisticsSnapshot().pacingGap >= 8ms; }));
    return m_engine->StatisticsSnapshot().pacingGap;
  }

  // With the limit gone, the next run polls both zones at least about `gap` apart and meets
  // no throttle page (back to back on loopback they come well under a millisecond apart).
  void ExpectTheNextRunPollsAtTheGap(std::chrono::microseconds gap) {
    m_platform.SetThrottle({});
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
      EXPECT_GE(polls[i].arrival - polls[i - 1].arrival, gap * 3 / 4) << "poll " << i;
    }
  }

  // The lines of the activity log that begin with the piece (GBK).
  std::vector<RecordingEvents::Call> LogLinesStartingWith(const std::string& piece) const {
    std::vector<RecordingEvents::Call> found;
    for (const auto& c : m_events.CallsOf(Kind::Log))
      if (c.text.rfind(piece, 0) == 0) found.push_back(c);
    return found;
  }

  testing::TempDir m_dir;
  fake::FakePlatform m_platform;
  RecordingEvents m_events;
  LiveSettings m_settings;
  testing::RecordingClockSetter m_clock;
  std::unique_ptr<Engine> m_engine;
};

TEST_F(StatisticsAndPacingTest, TheRunsFiguresAreWhatThePlatformSaw) {
  const statistics::Snapshot before = m_engine->StatisticsSnapshot();
  EXPECT_EQ(before.polls, 0u);  // before any run
  EXPECT_FALSE(before.working);
  EXPECT_FALSE(before.targetReached);
  const auto startedAfter = std::chrono::system_clock::now();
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
  // The fixed export buckets hold every duration the percentiles were read from.
  std::uint64_t exported = 0;
  for (const std::uint64_t n : s.roundTrip.exportBuckets) exported += n;
  EXPECT_EQ(exported, s.roundTrip.count);
  // The work ended at its target, after a run that began after the start click.
  EXPECT_FALSE(s.working);
  EXPECT_TRUE(s.targetReached);
  EXPECT_GE(s.started, startedAfter);
  EXPECT_LE(s.started, std::chrono::system_clock::now());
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
  m_settings.Edit([](settings::Settings& s) {
    s.adaptivePacing = false;
    s.targetCount = "9";
  });
  ASSERT_TRUE(RunUntil([&] { return m_platform.ThrottledAnswers() >= 2; }));
  for (const auto& c : m_events.CallsOf(Kind::Log)) EXPECT_NE(c.text.rfind(G("自适应刷新"), 0), 0u);
  const statistics::Snapshot s = m_engine->StatisticsSnapshot();
  EXPECT_EQ(s.pacingGap.count(), 0);
  // Stopped by the user: the run is over, its target was not reached.
  EXPECT_FALSE(s.working);
  EXPECT_FALSE(s.targetReached);
}

// One pacing for the whole run of the program: a new Start (as a re-login) polls with the gap
// already learned instead of learning it again through throttle pages.
TEST_F(StatisticsAndPacingTest, TheLearnedGapOutlivesTheWork) {
  const auto learned = LearnAGap();
  ExpectTheNextRunPollsAtTheGap(learned);
}

// And a new run of the program (a restart, a service started again) starts from the gap the
// last one learned, kept in the run directory, instead of back to back.
TEST_F(StatisticsAndPacingTest, ASecondRunOfTheProgramStartsAtTheLearnedGap) {
  const auto learned = LearnAGap();
  ASSERT_TRUE(std::filesystem::is_regular_file(m_dir.path() / "Pacing.ini"));
  StartProgram();
  ExpectTheNextRunPollsAtTheGap(learned);
}

TEST_F(StatisticsAndPacingTest, AMemoryFileThatCannotBeReadIsSaidInOneNoticeLine) {
  std::filesystem::create_directory(m_dir.path() / "Pacing.ini");
  m_settings.Edit([](settings::Settings& s) {
    s.adaptivePacing = true;
    s.targetCount = "9";
  });
  ASSERT_TRUE(RunUntil([&] { return m_engine->StatisticsSnapshot().polls >= 4; }));
  const auto said = LogLinesStartingWith(G("自适应刷新："));
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].text, G(("自适应刷新：读不出记住的间隔（" + (m_dir.path() / "Pacing.ini").string() +
                             " 不是普通文件），从连续刷新开始重新学习\r\n")
                                .c_str()));
  EXPECT_EQ(said[0].colour, Colour::Notice);
}

// Every throttle answer to a list request is a throttle page in the figures, whatever its
// form: the throttle page, 429 and 503 (none is a poll that failed).
TEST_F(StatisticsAndPacingTest, EveryThrottleAnswerCountsAsAThrottlePage) {
  const std::string zone0 = fake::FakePlatform::ListTarget(1, 0, "2010621");
  m_platform.Script(zone0, fake::Answer::Html("", 429));
  m_platform.Script(zone0, fake::Answer::Html("", 503));
  m_platform.Script(zone0, fake::Answer::Throttle());
  m_settings.Edit([](settings::Settings& s) { s.targetCount = "9"; });
  ASSERT_TRUE(RunUntil([&] { return m_platform.PendingScripts() == 0 && m_engine->StatisticsSnapshot().polls >= 6; }));
  const statistics::Snapshot s = m_engine->StatisticsSnapshot();
  EXPECT_EQ(s.throttlePages, 3u);
  EXPECT_EQ(s.transportFailures, 0u);
  EXPECT_EQ(s.polls, m_platform.RequestsTo("/platform/taobaoList.asp").size());
}

// A stop counts every list request the platform saw and none it did not: one during the
// pause after a throttle answer ends the run before the next request goes out, one during
// an answer under way cuts a request that has gone out.
TEST_F(StatisticsAndPacingTest, AStopCountsThePollsThePlatformSaw) {
  struct Case {
    const char* name;
    fake::Answer first;  // the answer to the first list request
    std::size_t throttlePages;
  };
  fake::Answer slow = fake::Answer::Html("");
  slow.delay = 30s;
  const std::vector<Case> cases = {{"during the pause", fake::Answer::Throttle(), 1}, {"during an answer", slow, 0}};
  StartProgram(60s);
  m_settings.Edit([](settings::Settings& s) { s.targetCount = "9"; });
  const std::string zone0 = fake::FakePlatform::ListTarget(1, 0, "2010621");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_platform.ClearRequests();
    m_platform.Script(zone0, c.first);
    // The first list request has arrived, and was answered if it was the throttle page.
    ASSERT_TRUE(RunUntil([&] {
      return !m_platform.RequestsTo(zone0).empty() && m_engine->StatisticsSnapshot().throttlePages == c.throttlePages;
    }));
    const statistics::Snapshot s = m_engine->StatisticsSnapshot();
    EXPECT_EQ(s.polls, 1u);
    EXPECT_EQ(s.polls, m_platform.RequestsTo("/platform/taobaoList.asp").size());
    EXPECT_EQ(s.throttlePages, c.throttlePages);
    EXPECT_EQ(s.transportFailures, 0u);
  }
}

}  // namespace
}  // namespace velkor::engine
