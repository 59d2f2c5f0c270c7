// SPDX-License-Identifier: MIT
// The adaptive pacing's decisions on a fake clock: sequences of answers and the gap they
// leave, the wait before a poll, the changes worth a log line and the line itself.
#include "grabbing/AdaptivePacing.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

#include "text/Encoding.h"

namespace velkor::grabbing {
namespace {

using namespace std::chrono_literals;
using TimePoint = AdaptivePacing::TimePoint;

constexpr auto kAnswerAfter = 10ms;      // every answer comes this long after its request
constexpr auto kThrottlePause = 2000ms;  // the caller's pause after a throttle page

// A scan loop on a fake clock, driven by a script:
//   "Nc/E"  N polls with clean answers, each sent E ms after the one before;
//   "t"     one poll with the throttle page, then the caller's pause;
//   "+M"    nothing for M ms (a stop, a re-login).
class FakeLoop {
 public:
  FakeLoop() : m_pacing([this] { return m_now; }) {}

  void Run(const std::string& script) {
    std::istringstream steps(script);
    std::string step;
    while (steps >> step) {
      if (step == "t") {
        Poll(PollOutcome::Throttled);
        m_nextSend = m_now + kThrottlePause;
      } else if (step.front() == '+') {
        m_nextSend += std::chrono::milliseconds(std::stoll(step.substr(1)));
      } else {
        const auto c = step.find("c/");
        ASSERT_NE(c, std::string::npos) << step;
        const int count = std::stoi(step.substr(0, c));
        const auto every = std::chrono::milliseconds(std::stoll(step.substr(c + 2)));
        for (int i = 0; i < count; ++i) {
          const TimePoint sent = m_nextSend;
          Poll(PollOutcome::Clean);
          m_nextSend = sent + every;
        }
      }
    }
  }

  AdaptivePacing& pacing() { return m_pacing; }
  void SetNow(TimePoint t) { m_now = t; }
  TimePoint now() const { return m_now; }

 private:
  void Poll(PollOutcome outcome) {
    if (m_nextSend > m_now) m_now = m_nextSend;
    m_pacing.PollSent();
    m_now += kAnswerAfter;
    m_pacing.PollAnswered(outcome);
  }

  TimePoint m_now{};
  TimePoint m_nextSend{};
  AdaptivePacing m_pacing;
};

struct GapCase {
  const char* name;
  const char* script;
  long long gapMs;
};

void PrintTo(const GapCase& c, std::ostream* os) { *os << c.name << ": " << c.script; }

class PacingGap : public ::testing::TestWithParam<GapCase> {};

TEST_P(PacingGap, FollowsTheAnswers) {
  FakeLoop loop;
  loop.Run(GetParam().script);
  EXPECT_EQ(loop.pacing().Gap().count(), GetParam().gapMs) << GetParam().script;
}

// With the program's constants: x2 for a gap that did not hold, x1.5 for one that did, a
// tenth of the increase back per run of 20 polls and 8 s (times the last streak's length).
INSTANTIATE_TEST_SUITE_P(
    Cases, PacingGap,
    ::testing::Values(GapCase{"NoGapBeforeAnyThrottle", "500c/30", 0},
                      // The polls came every 30 ms; the platform refused the next one.
                      GapCase{"TheFirstThrottleDoublesTheSpacingSeen", "50c/30 t", 60},
                      GapCase{"ThrottlePagesInARowCountOnce", "50c/30 t t t", 60},
                      GapCase{"AGapThatDidNotHoldADoubles", "50c/30 t 10c/60 t", 120},
                      // Steps of 3 ms after polls 135 and 269 of the run (8 s at 60 ms each).
                      GapCase{"ARunOfCleanPollsTakesAStepOff", "50c/30 t 300c/60", 54},
                      GapCase{"AGapThatHeldGrowsByHalf", "50c/30 t 300c/60 t", 81},
                      GapCase{"TheStepsAreEqual", "50c/30 t 1000c/60", 39},
                      GapCase{"TooFewPollsForARun", "50c/30 t 19c/1000", 60},
                      GapCase{"TwentyPollsAndEightSecondsMakeARun", "50c/30 t 20c/1000", 57},
                      GapCase{"NoGapBelowNothing", "50c/30 t 5000c/60", 0},
                      GapCase{"NeverAboveTwoSeconds", "50c/1500 t", 2000},
                      GapCase{"StillNotAboveTwoSeconds", "50c/1500 t 10c/2000 t", 2000},
                      // At the ceiling a step is a tenth of a third of it; one step per 20 polls here.
                      GapCase{"DownFromTheCeiling", "50c/1500 t 10c/2000 t 300c/2000", 1000},
                      // A block of five throttle pages makes a run five times as long: no step in 18 s.
                      GapCase{"ALongerBlockSlowsTheDescent", "50c/30 t t t t t 300c/60", 60},
                      GapCase{"ALongerBlockStillEnds", "50c/30 t t t t t 1000c/60", 57},
                      // A stop or a re-login keeps the gap, and its idle time is not a run of clean polls.
                      GapCase{"IdleTimeIsNoRun", "50c/30 t 10c/60 +600000 10c/60", 60},
                      GapCase{"TheGapOutlivesAnHour", "50c/30 t +3600000 1c/60", 60},
                      // The seed follows the last polls, not the first ones.
                      GapCase{"TheSeedIsTheRecentSpacing", "20c/100 60c/20 t", 40},
                      GapCase{"TheSeedIsNotThrownByOneLongStop", "20c/30 +600000 5c/30 t", 60},
                      GapCase{"TheFirstAnswerThrottledSeedsTheLeast", "t", 2}),
    [](const ::testing::TestParamInfo<GapCase>& info) { return std::string(info.param.name); });

TEST(AdaptivePacing, WaitsWhatIsLeftOfTheGapSinceTheLastPollWasSent) {
  FakeLoop loop;
  AdaptivePacing& pacing = loop.pacing();
  EXPECT_EQ(pacing.WaitBeforePoll(), 0ms);
  loop.Run("50c/30");
  EXPECT_EQ(pacing.WaitBeforePoll(), 0ms);  // no gap yet: back to back
  loop.Run("t");
  ASSERT_EQ(pacing.Gap(), 60ms);
  EXPECT_EQ(pacing.WaitBeforePoll(), 50ms);  // the throttled poll went 10 ms ago
  const TimePoint sent = loop.now() + kThrottlePause;
  loop.SetNow(sent);
  EXPECT_EQ(pacing.WaitBeforePoll(), 0ms);  // the caller's pause is longer than the gap

  pacing.PollSent();
  loop.SetNow(sent + 10ms);
  pacing.PollAnswered(PollOutcome::Clean);
  EXPECT_EQ(pacing.WaitBeforePoll(), 50ms);
  loop.SetNow(sent + 59500us);
  EXPECT_EQ(pacing.WaitBeforePoll(), 1ms);  // rounded up: never a poll too early
  loop.SetNow(sent + 60ms);
  EXPECT_EQ(pacing.WaitBeforePoll(), 0ms);
  loop.SetNow(sent + 500ms);
  EXPECT_EQ(pacing.WaitBeforePoll(), 0ms);
}

TEST(AdaptivePacing, ReportsTheGapOnceWhenItMovedByMoreThanAFifth) {
  FakeLoop loop;
  AdaptivePacing& pacing = loop.pacing();
  loop.Run("50c/30");
  EXPECT_EQ(pacing.TakeChange(), std::nullopt);  // nothing learned, nothing to say

  loop.Run("t");
  const auto first = pacing.TakeChange();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->gap, 60ms);
  EXPECT_DOUBLE_EQ(first->pollsPerSecond, 1000.0 / 60);
  EXPECT_DOUBLE_EQ(pacing.PollsPerSecond(), 1000.0 / 60);
  EXPECT_EQ(pacing.TakeChange(), std::nullopt);

  loop.Run("537c/60");  // four steps: 48 ms, exactly a fifth less
  ASSERT_EQ(pacing.Gap(), 48ms);
  EXPECT_EQ(pacing.TakeChange(), std::nullopt);
  loop.Run("134c/60");  // a fifth step: 45 ms
  ASSERT_EQ(pacing.Gap(), 45ms);
  EXPECT_EQ(pacing.TakeChange(), (PacingChange{45ms, 1000.0 / 45}));

  loop.Run("t");  // x1.5: 67.5, rounded up
  EXPECT_EQ(pacing.TakeChange(), (PacingChange{68ms, 1000.0 / 68}));

  loop.Run("10000c/60");
  ASSERT_EQ(pacing.Gap(), 0ms);
  EXPECT_EQ(pacing.PollsPerSecond(), 0.0);
  EXPECT_EQ(pacing.TakeChange(), (PacingChange{0ms, 0.0}));
  EXPECT_EQ(pacing.TakeChange(), std::nullopt);
}

TEST(AdaptivePacing, ConstantsCanBeGiven) {
  AdaptivePacingConstants constants;
  constants.fastIncrease = 3;
  constants.ceiling = 100ms;
  TimePoint now{};
  AdaptivePacing pacing([&] { return now; }, constants);
  for (int i = 0; i < 10; ++i) {
    pacing.PollSent();
    now += 20ms;
    pacing.PollAnswered(PollOutcome::Clean);
  }
  pacing.PollSent();
  pacing.PollAnswered(PollOutcome::Throttled);
  EXPECT_EQ(pacing.Gap(), 60ms);
  now += 2s;
  pacing.PollSent();
  pacing.PollAnswered(PollOutcome::Clean);
  pacing.PollSent();
  pacing.PollAnswered(PollOutcome::Throttled);
  EXPECT_EQ(pacing.Gap(), 100ms);
}

TEST(PacingLogLine, SaysTheGapAndTheRate) {
  EXPECT_EQ(PacingLogLine({120ms, 1000.0 / 120}),
            text::Utf8ToGbk("自适应刷新：间隔调整为 120 毫秒（约 8.3 次/秒）\r\n"));
  EXPECT_EQ(PacingLogLine({45ms, 1000.0 / 45}), text::Utf8ToGbk("自适应刷新：间隔调整为 45 毫秒（约 22.2 次/秒）\r\n"));
  EXPECT_EQ(PacingLogLine({2000ms, 0.5}), text::Utf8ToGbk("自适应刷新：间隔调整为 2000 毫秒（约 0.5 次/秒）\r\n"));
  EXPECT_EQ(PacingLogLine({0ms, 0.0}), text::Utf8ToGbk("自适应刷新：间隔调整为 0 毫秒（不限速）\r\n"));
}

}  // namespace
}  // namespace velkor::grabbing
