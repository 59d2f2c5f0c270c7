// SPDX-License-Identifier: MIT
// The learned pace kept in the run directory, on a fake wall clock: what a restart finds,
// how old is too old, several platforms in one file, files that cannot be read, the start
// of the pacing from it and the notice line that says so.
#include "grabbing/PacingMemory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "support/TempDir.h"
#include "text/Encoding.h"

namespace velkor::grabbing {
namespace {

using namespace std::chrono_literals;
using std::chrono::system_clock;
using State = RememberedPace::State;

constexpr char kPlatform[] = "http://127.0.0.1:8080";
constexpr char kOtherPlatform[] = "https://velkor.example";
// 2026-12-13 02:00:00 UTC.
const system_clock::time_point kLearnedAt = std::chrono::sys_days{std::chrono::year(2026) / 12 / 13} + 2h;

std::string G(const std::string& utf8) { return text::Utf8ToGbk(utf8); }

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

class PacingMemoryTest : public ::testing::Test {
 protected:
  PacingMemory Memory(const std::string& platform = kPlatform) {
    return PacingMemory(m_dir.path(), platform, [this] { return m_now; });
  }
  std::filesystem::path File() const { return m_dir.path() / "Pacing.ini"; }

  velkor::testing::TempDir m_dir;
  system_clock::time_point m_now = kLearnedAt;
};

TEST_F(PacingMemoryTest, NothingKeptIsNothingRemembered) {
  EXPECT_EQ(Memory().Recall().state, State::Nothing);
  WriteBytes(File(),
             G("[https://velkor.example]\r\n间隔毫秒=120\r\n连续限流页=1\r\n学得时间=2026-12-13T02:00:00Z\r\n"));
  EXPECT_EQ(Memory().Recall().state, State::Nothing);  // another platform's pace
  EXPECT_EQ(Memory(kOtherPlatform).Recall().state, State::Fresh);
}

TEST_F(PacingMemoryTest, WhatItKeepsIsWhatARestartFinds) {
  ASSERT_TRUE(Memory().Remember({120ms, 5}));
  EXPECT_EQ(ReadBytes(File()),
            G("[http://127.0.0.1:8080]\r\n间隔毫秒=120\r\n连续限流页=5\r\n学得时间=2026-12-13T02:00:00Z\r\n"));
#ifndef _WIN32
  // On Windows the owner-only access is the file's ACL, which permissions() does not show.
  EXPECT_EQ(std::filesystem::status(File()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif

  m_now += 3h + 20min;
  const RememberedPace r = Memory().Recall();
  EXPECT_EQ(r.state, State::Fresh);
  EXPECT_EQ(r.pace, (LearnedPace{120ms, 5}));
  EXPECT_EQ(r.age, 3h + 20min);
  EXPECT_EQ(r.error, "");

  // A later pace replaces it in place.
  ASSERT_TRUE(Memory().Remember({0ms, 1}));
  EXPECT_EQ(ReadBytes(File()),
            G("[http://127.0.0.1:8080]\r\n间隔毫秒=0\r\n连续限流页=1\r\n学得时间=2026-12-13T05:20:00Z\r\n"));
  EXPECT_EQ(Memory().Recall().pace, (LearnedPace{0ms, 1}));
}

struct AgeCase {
  const char* name;
  std::chrono::seconds sinceLearned;  // the wall clock now, against the time kept
  State state;
};

void PrintTo(const AgeCase& c, std::ostream* os) { *os << c.name; }

class PacingMemoryAge : public PacingMemoryTest, public ::testing::WithParamInterface<AgeCase> {};

TEST_P(PacingMemoryAge, ADayMakesItOld) {
  ASSERT_TRUE(Memory().Remember({120ms, 1}));
  m_now = kLearnedAt + GetParam().sinceLearned;
  const RememberedPace r = Memory().Recall();
  EXPECT_EQ(r.state, GetParam().state);
  EXPECT_EQ(r.age, GetParam().sinceLearned);
  EXPECT_EQ(r.pace, (LearnedPace{120ms, 1}));  // an old pace is still given, as a starting point
}

INSTANTIATE_TEST_SUITE_P(Cases, PacingMemoryAge,
                         ::testing::Values(AgeCase{"JustLearned", 0s, State::Fresh},
                                           AgeCase{"ADayLessASecond", 24h - 1s, State::Fresh},
                                           AgeCase{"ADay", 24h, State::Old}, AgeCase{"AWeek", 24h * 7, State::Old},
                                           // The login set the clock back a little.
                                           AgeCase{"AheadByHalfAnHour", -30min, State::Fresh},
                                           AgeCase{"AheadByAnHour", -1h, State::Fresh},
                                           // The clock was wrong when it was kept, or is now.
                                           AgeCase{"AheadByMoreThanAnHour", -1h - 1s, State::Old},
                                           AgeCase{"AheadByAYear", -24h * 365, State::Old}),
                         [](const ::testing::TestParamInfo<AgeCase>& info) { return std::string(info.param.name); });

TEST_F(PacingMemoryTest, TwoPlatformsInOneRunDirectoryKeepTheirOwnPace) {
  ASSERT_TRUE(Memory(kPlatform).Remember({120ms, 1}));
  m_now += 10min;
  ASSERT_TRUE(Memory(kOtherPlatform).Remember({250ms, 5}));
  const std::string other =
      G("[https://velkor.example]\r\n间隔毫秒=250\r\n连续限流页=5\r\n学得时间=2026-12-13T02:10:00Z\r\n");
  EXPECT_EQ(ReadBytes(File()),
            G("[http://127.0.0.1:8080]\r\n间隔毫秒=120\r\n连续限流页=1\r\n学得时间=2026-12-13T02:00:00Z\r\n") + other);

  EXPECT_EQ(Memory(kPlatform).Recall().pace, (LearnedPace{120ms, 1}));
  EXPECT_EQ(Memory(kOtherPlatform).Recall().pace, (LearnedPace{250ms, 5}));
  EXPECT_EQ(Memory("http://127.0.0.1:8081").Recall().state, State::Nothing);  // another port, another platform

  // A new pace for one leaves the other's lines as they were.
  m_now += 24h * 2;
  ASSERT_TRUE(Memory(kPlatform).Remember({90ms, 2}));
  EXPECT_EQ(ReadBytes(File()),
            G("[http://127.0.0.1:8080]\r\n间隔毫秒=90\r\n连续限流页=2\r\n学得时间=2026-12-15T02:10:00Z\r\n") + other);
  EXPECT_EQ(Memory(kPlatform).Recall().state, State::Fresh);
  EXPECT_EQ(Memory(kOtherPlatform).Recall().state, State::Old);
}

struct BrokenCase {
  const char* name;
  const char* section;  // UTF-8, the lines of the platform's section
  const char* why;      // what the error says after "<file> 中 [<platform>] 的"
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class PacingMemoryBroken : public PacingMemoryTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(PacingMemoryBroken, IsIgnoredAndSaysWhy) {
  const std::string other =
      G("[https://velkor.example]\r\n间隔毫秒=250\r\n连续限流页=5\r\n学得时间=2026-12-13T02:00:00Z\r\n");
  WriteBytes(File(), G(std::string("[http://127.0.0.1:8080]\r\n") + GetParam().section) + other);
  const RememberedPace r = Memory().Recall();
  EXPECT_EQ(r.state, State::Unreadable);
  EXPECT_EQ(r.error, File().string() + " 中 [http://127.0.0.1:8080] 的" + GetParam().why);
  EXPECT_EQ(r.pace, LearnedPace{});

  // The other platform's section still reads, and a new pace mends the broken one.
  EXPECT_EQ(Memory(kOtherPlatform).Recall().pace, (LearnedPace{250ms, 5}));
  ASSERT_TRUE(Memory().Remember({120ms, 1}));
  EXPECT_EQ(Memory().Recall().pace, (LearnedPace{120ms, 1}));
  EXPECT_EQ(Memory(kOtherPlatform).Recall().pace, (LearnedPace{250ms, 5}));
}

constexpr char kBadGap[] = "间隔毫秒不是 0 到 60000 之间的整数";
constexpr char kBadStreak[] = "连续限流页不是 1 到 10000 之间的整数";
constexpr char kBadTime[] = "学得时间不是 UTC 时间（如 2026-12-13T02:00:00Z）";

INSTANTIATE_TEST_SUITE_P(
    Cases, PacingMemoryBroken,
    ::testing::Values(
        BrokenCase{"GapNotANumber", "间隔毫秒=快\r\n连续限流页=1\r\n学得时间=2026-12-13T02:00:00Z\r\n", kBadGap},
        BrokenCase{"GapNegative", "间隔毫秒=-5\r\n连续限流页=1\r\n学得时间=2026-12-13T02:00:00Z\r\n", kBadGap},
        BrokenCase{"GapWithAUnit", "间隔毫秒=120ms\r\n连续限流页=1\r\n学得时间=2026-12-13T02:00:00Z\r\n", kBadGap},
        BrokenCase{"GapTooLong", "间隔毫秒=60001\r\n连续限流页=1\r\n学得时间=2026-12-13T02:00:00Z\r\n", kBadGap},
        BrokenCase{"GapMissing", "连续限流页=1\r\n学得时间=2026-12-13T02:00:00Z\r\n", kBadGap},
        BrokenCase{"StreakOfNone", "间隔毫秒=120\r\n连续限流页=0\r\n学得时间=2026-12-13T02:00:00Z\r\n", kBadStreak},
        BrokenCase{"StreakMissing", "间隔毫秒=120\r\n学得时间=2026-12-13T02:00:00Z\r\n", kBadStreak},
        BrokenCase{"NoSuchDay", "间隔毫秒=120\r\n连续限流页=1\r\n学得时间=2026-02-30T02:00:00Z\r\n", kBadTime},
        BrokenCase{"LocalTime", "间隔毫秒=120\r\n连续限流页=1\r\n学得时间=2026-12-13 10:00:00\r\n", kBadTime},
        BrokenCase{"TimeMissing", "间隔毫秒=120\r\n连续限流页=1\r\n", kBadTime}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

TEST_F(PacingMemoryTest, AFileThatCannotBeReadIsIgnoredAndLeftAlone) {
  std::filesystem::create_directory(File());  // unreadable as a file, for root too
  const RememberedPace r = Memory().Recall();
  EXPECT_EQ(r.state, State::Unreadable);
  EXPECT_NE(r.error.find(File().string()), std::string::npos) << r.error;

  const settings::FileResult stored = Memory().Remember({120ms, 1});
  EXPECT_FALSE(stored);
  EXPECT_NE(stored.error.find(File().string()), std::string::npos) << stored.error;
  EXPECT_TRUE(std::filesystem::is_directory(File()));
}

// The pacing on a fake steady clock, polled every `every` from a remembered start.
struct Polled {
  std::chrono::milliseconds gap;
  std::chrono::milliseconds afterPolls;  // the gap after `polls` clean polls
};

Polled PollFrom(const RememberedPace& remembered, int polls, std::chrono::milliseconds every) {
  AdaptivePacing::TimePoint now{};
  AdaptivePacing pacing([&] { return now; });
  StartFromMemory(pacing, remembered);
  const auto gap = pacing.Gap();
  for (int i = 0; i < polls; ++i) {
    pacing.PollSent();
    now += 10ms;
    pacing.PollAnswered(PollOutcome::Clean);
    now += every - 10ms;
  }
  return {gap, pacing.Gap()};
}

TEST_F(PacingMemoryTest, APaceRememberedStartsThePacing) {
  ASSERT_TRUE(Memory().Remember({150ms, 1}));
  // Fresh: kept, and stepped down as a gap learned in the run (no step in 40 polls, 6 s).
  m_now += 1h;
  const RememberedPace fresh = Memory().Recall();
  ASSERT_EQ(fresh.state, State::Fresh);
  EXPECT_EQ(PollFrom(fresh, 40, 150ms).gap, 150ms);
  EXPECT_EQ(PollFrom(fresh, 40, 150ms).afterPolls, 150ms);
  // Old: a starting point, a step of 5 ms down after each 20 polls.
  m_now += 24h;
  const RememberedPace old = Memory().Recall();
  ASSERT_EQ(old.state, State::Old);
  EXPECT_EQ(PollFrom(old, 40, 150ms).gap, 150ms);
  EXPECT_EQ(PollFrom(old, 40, 150ms).afterPolls, 140ms);
  // Nothing or an unreadable file: back to back until a throttle page.
  EXPECT_EQ(PollFrom(RememberedPace{}, 40, 150ms).afterPolls, 0ms);
  RememberedPace broken;
  broken.state = State::Unreadable;
  broken.pace = {150ms, 1};
  EXPECT_EQ(PollFrom(broken, 40, 150ms).afterPolls, 0ms);
}

struct NoticeCase {
  const char* name;
  State state;
  LearnedPace pace;
  std::chrono::seconds age;
  const char* error;
  const char* line;
};

void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

class PacingMemoryNoticeLine : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(PacingMemoryNoticeLine, SaysWhereThePacingStarts) {
  RememberedPace r;
  r.state = GetParam().state;
  r.pace = GetParam().pace;
  r.age = GetParam().age;
  r.error = GetParam().error;
  EXPECT_EQ(PacingMemoryNotice(r), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PacingMemoryNoticeLine,
    ::testing::Values(
        NoticeCase{"Nothing",
                   State::Nothing,
                   {},
                   0s,
                   "",
                   "自适应刷新：还没有学得的间隔，先连续刷新，第一次被限流时按此前一秒的刷新次数定下间隔"},
        NoticeCase{"FreshHours",
                   State::Fresh,
                   {120ms, 1},
                   3h + 59min,
                   "",
                   "自适应刷新：从上次学得的间隔 120 毫秒（约 8.3 次/秒）开始（3 小时前学得）"},
        NoticeCase{"FreshMinutes",
                   State::Fresh,
                   {45ms, 5},
                   59min + 59s,
                   "",
                   "自适应刷新：从上次学得的间隔 45 毫秒（约 22.2 次/秒）开始（59 分钟前学得）"},
        NoticeCase{"FreshJustNow",
                   State::Fresh,
                   {120ms, 1},
                   59s,
                   "",
                   "自适应刷新：从上次学得的间隔 120 毫秒（约 8.3 次/秒）开始（刚刚学得）"},
        NoticeCase{"FreshAheadALittle",
                   State::Fresh,
                   {120ms, 1},
                   -20min,
                   "",
                   "自适应刷新：从上次学得的间隔 120 毫秒（约 8.3 次/秒）开始（刚刚学得）"},
        NoticeCase{"FreshNoLimit",
                   State::Fresh,
                   {0ms, 1},
                   2h,
                   "",
                   "自适应刷新：上次学得平台不限速，从连续刷新开始（2 小时前学得）"},
        NoticeCase{"Old",
                   State::Old,
                   {150ms, 5},
                   24h * 3 + 5h,
                   "",
                   "自适应刷新：上次学得的间隔 150 毫秒（约 6.7 次/秒）已是 3 天前的，只作起点：从它开始逐步缩短，"
                   "直到平台限流"},
        NoticeCase{"OldFromTheFuture",
                   State::Old,
                   {150ms, 5},
                   -24h,
                   "",
                   "自适应刷新：上次学得的间隔 150 毫秒（约 6.7 次/秒）的学得时间晚于现在（电脑时钟改过），"
                   "只作起点：从它开始逐步缩短，直到平台限流"},
        NoticeCase{"OldNoLimit",
                   State::Old,
                   {0ms, 1},
                   24h * 2,
                   "",
                   "自适应刷新：上次学得平台不限速，从连续刷新开始（2 天前学得）"},
        NoticeCase{"Unreadable",
                   State::Unreadable,
                   {},
                   0s,
                   "/run/Pacing.ini 不是普通文件",
                   "自适应刷新：读不出记住的间隔（/run/Pacing.ini 不是普通文件），从连续刷新开始重新学习"}),
    [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velkor::grabbing
