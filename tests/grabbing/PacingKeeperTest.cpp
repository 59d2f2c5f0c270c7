// SPDX-License-Identifier: MIT
// The learned pace carried from one run of the program to the next, on fake clocks: where
// the first adaptive scan of a process starts, when what the pacing learns is written, and
// what is said when the file fails.
#include "grabbing/PacingKeeper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "support/TempDir.h"
#include "text/Encoding.h"

namespace velkor::grabbing {
namespace {

using namespace std::chrono_literals;
using std::chrono::system_clock;

constexpr char kPlatform[] = "http://127.0.0.1:8080";
constexpr char kOtherPlatform[] = "https://velkor.example";
// 2026-12-13 02:00:00 UTC.
const system_clock::time_point kNow = std::chrono::sys_days{std::chrono::year(2026) / 12 / 13} + 2h;

std::string G(const std::string& utf8) { return text::Utf8ToGbk(utf8); }

// A platform's section of the file, GBK.
std::string Section(const std::string& platform, const std::string& gapMs, const std::string& learnedAt) {
  return "[" + platform + "]\r\n" + G("间隔毫秒=") + gapMs + "\r\n" + G("连续限流页=1\r\n学得时间=") + learnedAt + "\r\n";
}

// One run of the program: its adaptive pacing on a fake steady clock, and the keeper over
// the run directory on a fake wall clock.
class ProgramRun {
 public:
  ProgramRun(const std::filesystem::path& runDirectory, const std::string& platform = kPlatform)
      : m_pacing([this] { return m_now; }),
        m_keeper(m_pacing, PacingMemory(runDirectory, platform, [] { return kNow; })) {}

  // n polls, each answered 10 ms after it was sent, and sent `every` after the one before
  // or when the pacing lets it, whichever is later.
  void Poll(int n, std::chrono::milliseconds every, PollOutcome outcome = PollOutcome::Clean) {
    for (int i = 0; i < n; ++i) {
      m_now += m_pacing.WaitBeforePoll();
      m_pacing.PollSent();
      const AdaptivePacing::TimePoint sent = m_now;
      m_now += 10ms;
      m_pacing.PollAnswered(outcome);
      m_now = std::max(m_now, sent + every);
    }
  }
  // Clean polls every 10 ms, then a throttle page and the 2 s pause: the first gap is learned.
  void LearnFromAThrottlePage(int cleanPolls) {
    Poll(cleanPolls, 10ms);
    Poll(1, 10ms, PollOutcome::Throttled);
    m_now += 2000ms;
    Poll(1, 0ms);
  }

  AdaptivePacing& pacing() { return m_pacing; }
  PacingKeeper& keeper() { return m_keeper; }

 private:
  AdaptivePacing::TimePoint m_now{};
  AdaptivePacing m_pacing;
  PacingKeeper m_keeper;
};

class PacingKeeperTest : public ::testing::Test {
 protected:
  std::filesystem::path File() const { return m_dir.path() / "Pacing.ini"; }
  void WriteFile(const std::string& bytes) const {
    std::ofstream(File(), std::ios::binary | std::ios::trunc) << bytes;
  }
  [[nodiscard]] RememberedPace Recall(const std::string& platform = kPlatform) const {
    return PacingMemory(m_dir.path(), platform, [] { return kNow; }).Recall();
  }

  velkor::testing::TempDir m_dir;
};

// Where the first adaptive scan of a process starts, for what the file holds.
struct StartCase {
  const char* name;
  std::string file;  // GBK; empty: no file
  long long startGapMs;
  long long gapAfter40PollsMs;  // polled at the gap: a fresh pace holds, an old one steps down
  bool said;                    // a line that the file could not be read
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class FirstScan : public PacingKeeperTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(FirstScan, StartsFromWhatTheFileHolds) {
  const StartCase& c = GetParam();
  if (!c.file.empty()) WriteFile(c.file);
  ProgramRun run(m_dir.path());
  const std::optional<std::string> line = run.keeper().ScanBegins();
  EXPECT_EQ(run.pacing().Gap().count(), c.startGapMs);
  run.Poll(40, std::chrono::milliseconds(c.startGapMs));
  EXPECT_EQ(run.pacing().Gap().count(), c.gapAfter40PollsMs);
  ASSERT_EQ(line.has_value(), c.said) << line.value_or("");
  if (c.said) {
    EXPECT_EQ(*line, PacingMemoryNotice(Recall()));
  }
  // A pacing that learned nothing leaves no file behind.
  EXPECT_FALSE(run.keeper().Keep().has_value());
  if (c.file.empty()) {
    EXPECT_FALSE(std::filesystem::exists(File()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstScan,
    ::testing::Values(StartCase{"NoFile", "", 0, 0, false},
                      // An hour old: kept as learned (no step in 40 polls, 6 s).
                      StartCase{"Fresh", Section(kPlatform, "150", "2026-12-13T01:00:00Z"), 150, 150, false},
                      // Two days old: a step of 5 ms down after each 20 polls, with no minimum time.
                      StartCase{"Old", Section(kPlatform, "150", "2026-12-11T02:00:00Z"), 150, 140, false},
                      StartCase{"OnlyAnotherPlatform", Section(kOtherPlatform, "150", "2026-12-13T01:00:00Z"), 0, 0,
                                false},
                      StartCase{"BrokenGap", Section(kPlatform, "abc", "2026-12-13T01:00:00Z"), 0, 0, true}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST_F(PacingKeeperTest, ASecondRunOfTheProgramStartsWhereTheFirstOneLeft) {
  ProgramRun first(m_dir.path());
  EXPECT_FALSE(first.keeper().ScanBegins().has_value());
  first.LearnFromAThrottlePage(10);
  const LearnedPace learned = first.pacing().Learned();
  ASSERT_GT(learned.gap, 0ms);
  // Written when the change is taken, before the scan ends (a crash keeps it).
  ASSERT_TRUE(first.pacing().TakeChange().has_value());
  EXPECT_FALSE(first.keeper().Keep().has_value());
  EXPECT_EQ(Recall().state, RememberedPace::State::Fresh);
  EXPECT_EQ(Recall().pace, learned);

  ProgramRun second(m_dir.path());
  EXPECT_FALSE(second.keeper().ScanBegins().has_value());
  EXPECT_EQ(second.pacing().Learned(), learned);
  EXPECT_EQ(second.pacing().Gap(), learned.gap);
}

TEST_F(PacingKeeperTest, WhatTheProcessLearnedOutranksTheFileAtItsNextScan) {
  ProgramRun run(m_dir.path());
  (void)run.keeper().ScanBegins();
  run.LearnFromAThrottlePage(10);
  EXPECT_FALSE(run.keeper().Keep().has_value());
  const LearnedPace learned = run.pacing().Learned();
  WriteFile(Section(kPlatform, "400", "2026-12-13T01:59:00Z"));  // not by this process
  EXPECT_FALSE(run.keeper().ScanBegins().has_value());
  EXPECT_EQ(run.pacing().Learned(), learned);
}

TEST_F(PacingKeeperTest, TheEndOfAScanKeepsWhatNoChangeLineReported) {
  WriteFile(Section(kPlatform, "150", "2026-12-11T02:00:00Z"));  // old: probed down
  ProgramRun run(m_dir.path());
  (void)run.keeper().ScanBegins();
  run.Poll(20, 150ms);  // one step down: 150 -> 145, too little for a change line
  EXPECT_FALSE(run.pacing().TakeChange().has_value());
  EXPECT_FALSE(run.keeper().Keep().has_value());
  EXPECT_EQ(Recall().pace.gap, 145ms);
  EXPECT_EQ(Recall().state, RememberedPace::State::Fresh);
}

TEST_F(PacingKeeperTest, AGapBackToNoneIsKeptOnlyWhereOneWasLearned) {
  // A throttle page with no poll before it teaches no gap: nothing to keep.
  ProgramRun run(m_dir.path());
  (void)run.keeper().ScanBegins();
  run.Poll(1, 0ms, PollOutcome::Throttled);
  run.Poll(3, 0ms, PollOutcome::Throttled);
  run.Poll(5, 10ms);
  ASSERT_EQ(run.pacing().Gap(), 0ms);
  EXPECT_FALSE(run.keeper().Keep().has_value());
  EXPECT_FALSE(std::filesystem::exists(File()));

  // A fresh gap that the platform lets the pacing step all the way down: the limit is gone.
  WriteFile(Section(kPlatform, "30", "2026-12-13T01:00:00Z"));
  ProgramRun later(m_dir.path());
  (void)later.keeper().ScanBegins();
  later.Poll(9000, 30ms);  // 30 steps of 1 ms, each after 8 s of clean polls
  ASSERT_EQ(later.pacing().Gap(), 0ms);
  EXPECT_FALSE(later.keeper().Keep().has_value());
  EXPECT_EQ(Recall().state, RememberedPace::State::Fresh);
  EXPECT_EQ(Recall().pace.gap, 0ms);
}

TEST_F(PacingKeeperTest, TwoPlatformsInOneRunDirectoryKeepTheirOwnPace) {
  ProgramRun here(m_dir.path());
  (void)here.keeper().ScanBegins();
  here.LearnFromAThrottlePage(10);
  (void)here.keeper().Keep();
  ProgramRun there(m_dir.path(), kOtherPlatform);
  (void)there.keeper().ScanBegins();
  EXPECT_EQ(there.pacing().Gap(), 0ms);
  there.LearnFromAThrottlePage(4);
  (void)there.keeper().Keep();
  ASSERT_NE(here.pacing().Learned(), there.pacing().Learned());
  EXPECT_EQ(Recall().pace, here.pacing().Learned());
  EXPECT_EQ(Recall(kOtherPlatform).pace, there.pacing().Learned());
}

TEST_F(PacingKeeperTest, AFileThatCannotBeReadIsSaidOnceAndTheScanLearnsAfresh) {
  std::filesystem::create_directory(File());  // unreadable as a file, for root too
  ProgramRun run(m_dir.path());
  const std::optional<std::string> line = run.keeper().ScanBegins();
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->rfind("自适应刷新：读不出记住的间隔（" + File().string(), 0), 0u) << *line;
  EXPECT_EQ(run.pacing().Gap(), 0ms);
  run.LearnFromAThrottlePage(10);
  EXPECT_GT(run.pacing().Gap(), 0ms);
  EXPECT_FALSE(run.keeper().Keep().has_value());  // said at the start; left alone
  EXPECT_TRUE(std::filesystem::is_directory(File()));
}

TEST_F(PacingKeeperTest, AWriteThatFailsIsSaidOnceAndTriedAgainLater) {
  ProgramRun run(m_dir.path());
  (void)run.keeper().ScanBegins();
  run.LearnFromAThrottlePage(10);
  std::filesystem::create_directory(File());
  const std::optional<std::string> line = run.keeper().Keep();
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->rfind("自适应刷新：学得的间隔没能记下（", 0), 0u) << *line;
  EXPECT_NE(line->find(File().string()), std::string::npos) << *line;
  EXPECT_NE(line->find("），下次启动要重新学习"), std::string::npos) << *line;
  EXPECT_FALSE(run.keeper().Keep().has_value());

  std::filesystem::remove(File());
  EXPECT_FALSE(run.keeper().Keep().has_value());
  EXPECT_EQ(Recall().pace, run.pacing().Learned());
}

}  // namespace
}  // namespace velkor::grabbing
