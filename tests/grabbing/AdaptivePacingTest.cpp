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
  explicit FakeLoop(AdaptivePacingConstants constants = {}) : m_pacing([this] { return m_now; }, constants) {}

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

// With the program's constants. The first gap: 1.2 s over the clean polls sent in the
// second before the first throttle page; a first streak of more pages raises it to 1.2 times
// the time from the run's first poll to the last refused one over the run's polls, 120 ms at
// most. Then x2 for a gap that did not hold, x1.5 for one that did, and a tenth of a third of
// the gap back per run of 20 polls and 8 s (times the last streak's length). A poll's answer
// comes 10 ms after it; the pause after a throttle page is 2 s.
INSTANTIATE_TEST_SUITE_P(
    Cases, PacingGap,
    ::testing::Values(GapCase{"NoGapBeforeAnyThrottle", "500c/30", 0},
                      // Polls sent at 0 ... 270 ms, all let through; the one at 300 ms refused.
                      GapCase{"TheFirstThrottleKeepsTheLastSecondsCount", "10c/30 t", 120},
                      // Refused at 4000 ms: only the 24 polls sent after 3000 ms count.
                      GapCase{"OnlyTheLastSecondCounts", "100c/40 t", 50},
                      // After 5 s without a poll, only the 5 polls since count.
                      GapCase{"AQuietTimeBeginsANewCount", "10c/30 +5000 5c/30 t", 240},
                      GapCase{"NothingLetThroughNothingLearned", "t", 0},
                      GapCase{"ItLearnsAtTheNextThrottlePageInstead", "t 10c/30 t", 120},
                      GapCase{"ThrottlePagesInARowCountOnce", "10c/30 t t t", 120},
                      // 30 polls in 0.9 s give 40 ms; still refused 2 s later, at 2910 ms:
                      // 1.2 x 2910 ms / 30 = 116.4 ms.
                      GapCase{"AFirstStreakShowsALongerMemory", "30c/30 t t 1c/100", 117},
                      GapCase{"AStreakOfOneShowsNothingMore", "30c/30 t 1c/100", 40},
                      // Refused until 9840 ms: 1.2 x 9840 / 60 would be 197 ms.
                      GapCase{"AStreakRaisesTheGapTo120MsAtMost", "60c/30 t t t t t 1c/100", 120},
                      GapCase{"AStreakNeverLowersTheGap", "5c/30 t t 1c/100", 240},
                      // The second streak follows a gap that did not hold: x2, nothing more.
                      GapCase{"OnlyTheFirstStreakTeaches", "30c/30 t 1c/100 30c/40 t t 1c/100", 80},
                      GapCase{"AGapThatDidNotHoldADoubles", "10c/30 t 10c/120 t", 240},
                      // Steps of 4 ms after polls 68, 135, 202 and 269 of the run (8 s at 120 ms each).
                      GapCase{"ARunOfCleanPollsTakesAStepOff", "10c/30 t 300c/120", 104},
                      GapCase{"AGapThatHeldGrowsByHalf", "10c/30 t 300c/120 t", 156},
                      GapCase{"TheStepsAreEqual", "10c/30 t 1000c/120", 64},
                      GapCase{"TooFewPollsForARun", "10c/30 t 19c/1000", 120},
                      GapCase{"TwentyPollsAndEightSecondsMakeARun", "10c/30 t 20c/1000", 116},
                      GapCase{"NoGapBelowNothing", "10c/30 t 5000c/120", 0},
                      // One poll in the last second: 1.2 s, then doubled to the ceiling.
                      GapCase{"NeverAboveTwoSeconds", "50c/900 t 10c/1200 t", 2000},
                      GapCase{"StillNotAboveTwoSeconds", "50c/900 t 10c/1200 t 10c/2000 t", 2000},
                      // At the ceiling a step is a tenth of a third of it; one step per 20 polls here.
                      GapCase{"DownFromTheCeiling", "50c/900 t 10c/1200 t 10c/2000 t 300c/2000", 1000},
                      // A block of five throttle pages makes a run five times as long: no step in 36 s.
                      GapCase{"ALongerBlockSlowsTheDescent", "10c/30 t t t t t 300c/120", 120},
                      GapCase{"ALongerBlockStillEnds", "10c/30 t t t t t 1000c/120", 112},
                      // A stop or a re-login keeps the gap, and its idle time is not a run of clean polls.
                      GapCase{"IdleTimeIsNoRun", "10c/30 t 10c/120 +600000 10c/120", 120},
                      GapCase{"TheGapOutlivesAnHour", "10c/30 t +3600000 1c/120", 120}),
    [](const ::testing::TestParamInfo<GapCase>& info) { return std::string(info.param.name); });

// A run that starts from what an earlier one learned.
struct StartCase {
  const char* name;
  LearnedPace start;
  StartingGap trust;
  const char* script;
  long long gapMs;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name << ": " << c.script; }

class PacingStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(PacingStart, GoesOnFromTheGapGiven) {
  FakeLoop loop;
  loop.pacing().StartFrom(GetParam().start, GetParam().trust);
  loop.Run(GetParam().script);
  EXPECT_EQ(loop.pacing().Gap().count(), GetParam().gapMs) << GetParam().script;
}

constexpr StartingGap kLearned = StartingGap::Learned;
constexpr StartingGap kProbeDown = StartingGap::ProbeDown;

// A step is a tenth of a third of the gap: 5 ms from 150 ms.
INSTANTIATE_TEST_SUITE_P(
    Cases, PacingStart,
    ::testing::Values(StartCase{"TheGapHoldsFromTheFirstPoll", {150ms, 1}, kLearned, "10c/150", 150},
                      StartCase{"AGapOfNothingIsNothingLearned", {0ms, 1}, kLearned, "10c/30 t", 120},
                      StartCase{"CutToTheCeiling", {5000ms, 1}, kLearned, "", 2000},
                      StartCase{"NoGapBelowNothingGiven", {-5ms, 1}, kLearned, "", 0},
                      // It held in the run that learned it: x1.5, not x2.
                      StartCase{"AThrottleGrowsItByHalf", {150ms, 1}, kLearned, "10c/150 t", 225},
                      // Steps after polls 55 and 109 of 8 s runs at 150 ms.
                      StartCase{"ALearnedGapStepsDownAsUsual", {150ms, 1}, kLearned, "120c/150", 140},
                      // A block of five pages before: runs of 40 s, one step in 300 polls.
                      StartCase{"TheBlockItRemembersSlowsTheDescent", {150ms, 5}, kLearned, "300c/150", 145},
                      StartCase{"NoStreakIsAStreakOfOne", {150ms, 0}, kLearned, "120c/150", 140},
                      // An old gap steps down after every 20 polls, whatever the time.
                      StartCase{"AnOldGapIsProbedDown", {150ms, 1}, kProbeDown, "120c/150", 120},
                      StartCase{"AnOldGapIsProbedDownEvenAfterABlock", {150ms, 5}, kProbeDown, "120c/150", 120},
                      // Down to 135 ms, then x1.5 = 202.5; from then on 8 s runs (one step of 6.75 ms).
                      StartCase{"AThrottleEndsTheProbing", {150ms, 1}, kProbeDown, "60c/150 t 60c/150", 196}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST(AdaptivePacing, SaysWhatItLearnedForTheNextRun) {
  FakeLoop loop;
  EXPECT_EQ(loop.pacing().Learned(), (LearnedPace{0ms, 1}));
  loop.Run("10c/30 t t t 1c/100");
  EXPECT_EQ(loop.pacing().Learned(), (LearnedPace{120ms, 3}));

  FakeLoop next;
  next.pacing().StartFrom(loop.pacing().Learned(), StartingGap::Learned);
  EXPECT_EQ(next.pacing().Learned(), (LearnedPace{120ms, 3}));
  EXPECT_EQ(next.pacing().TakeChange(), std::nullopt);  // where it came from is said at the start
  EXPECT_EQ(next.pacing().WaitBeforePoll(), 0ms);       // nothing sent yet
  next.Run("1c/10");
  EXPECT_EQ(next.pacing().WaitBeforePoll(), 110ms);  // the gap from the first poll on
}

TEST(AdaptivePacing, WaitsWhatIsLeftOfTheGapSinceTheLastPollWasSent) {
  FakeLoop loop;
  AdaptivePacing& pacing = loop.pacing();
  EXPECT_EQ(pacing.WaitBeforePoll(), 0ms);
  loop.Run("10c/30");
  EXPECT_EQ(pacing.WaitBeforePoll(), 0ms);  // no gap yet: back to back
  loop.Run("t");
  ASSERT_EQ(pacing.Gap(), 120ms);
  EXPECT_EQ(pacing.WaitBeforePoll(), 110ms);  // the throttled poll went 10 ms ago
  const TimePoint sent = loop.now() + kThrottlePause;
  loop.SetNow(sent);
  EXPECT_EQ(pacing.WaitBeforePoll(), 0ms);  // the caller's pause is longer than the gap

  pacing.PollSent();
  loop.SetNow(sent + 10ms);
  pacing.PollAnswered(PollOutcome::Clean);
  EXPECT_EQ(pacing.WaitBeforePoll(), 110ms);
  loop.SetNow(sent + 119500us);
  EXPECT_EQ(pacing.WaitBeforePoll(), 1ms);  // rounded up: never a poll too early
  loop.SetNow(sent + 120ms);
  EXPECT_EQ(pacing.WaitBeforePoll(), 0ms);
  loop.SetNow(sent + 500ms);
  EXPECT_EQ(pacing.WaitBeforePoll(), 0ms);
}

TEST(AdaptivePacing, ReportsTheGapOnceWhenItMovedByMoreThanAFifth) {
  FakeLoop loop;
  AdaptivePacing& pacing = loop.pacing();
  loop.Run("10c/30");
  EXPECT_EQ(pacing.TakeChange(), std::nullopt);  // nothing learned, nothing to say

  loop.Run("t");
  const auto first = pacing.TakeChange();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->gap, 120ms);
  EXPECT_DOUBLE_EQ(first->pollsPerSecond, 1000.0 / 120);
  EXPECT_DOUBLE_EQ(pacing.PollsPerSecond(), 1000.0 / 120);
  EXPECT_EQ(pacing.TakeChange(), std::nullopt);

  loop.Run("403c/120");  // six steps of 4 ms: 96 ms, exactly a fifth less
  ASSERT_EQ(pacing.Gap(), 96ms);
  EXPECT_EQ(pacing.TakeChange(), std::nullopt);
  loop.Run("67c/120");  // a seventh step: 92 ms
  ASSERT_EQ(pacing.Gap(), 92ms);
  EXPECT_EQ(pacing.TakeChange(), (PacingChange{92ms, 1000.0 / 92}));

  loop.Run("t");  // x1.5
  EXPECT_EQ(pacing.TakeChange(), (PacingChange{138ms, 1000.0 / 138}));

  loop.Run("10000c/120");
  ASSERT_EQ(pacing.Gap(), 0ms);
  EXPECT_EQ(pacing.PollsPerSecond(), 0.0);
  EXPECT_EQ(pacing.TakeChange(), (PacingChange{0ms, 0.0}));
  EXPECT_EQ(pacing.TakeChange(), std::nullopt);
}

TEST(AdaptivePacing, ConstantsCanBeGiven) {
  AdaptivePacingConstants constants;
  constants.rateWindow = 500ms;
  constants.margin = 1.5;
  constants.fastIncrease = 3;
  constants.ceiling = 100ms;
  FakeLoop loop(constants);
  loop.Run("10c/20 t");  // ten polls within half a second: 1.5 x 500 ms / 10
  EXPECT_EQ(loop.pacing().Gap(), 75ms);
  loop.Run("1c/100 t");  // x3, cut to the ceiling
  EXPECT_EQ(loop.pacing().Gap(), 100ms);

  constants = {};
  constants.streakCeiling = 50ms;
  FakeLoop streak(constants);
  streak.Run("30c/30 t t 1c/100");  // 116.4 ms without the cut
  EXPECT_EQ(streak.pacing().Gap(), 50ms);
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
