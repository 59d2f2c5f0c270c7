// SPDX-License-Identifier: MIT
// The platform's time text is the platform's local time. These tests run with the
// process's zone set to UTC (a server), so that reading the text in the process's zone
// instead of the platform's would be off by hours. No test sets the real clock.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "grabbing/DateStamp.h"
#include "platform/ClockSetter.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformTimeZone.h"
#include "platform/SyncClock.h"
#include "support/RecordingClockSetter.h"
#include "text/Encoding.h"
#include "tools/fake-platform/PlatformPages.h"

namespace velkor::platform {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

PlatformTimeZone Zone(const char* name) {
  std::optional<PlatformTimeZone> zone = PlatformTimeZone::Load(name);
  if (!zone) throw std::runtime_error(std::string("no zone ") + name + " (is tzdata installed?)");
  return *zone;
}

// 2010-06-21 09:05:00 in Shanghai (UTC+8) is 01:05:00 UTC.
const sys_seconds kShanghaiNineOFive = sys_days{2010y / 6 / 21} + 1h + 5min;

struct ZoneCase {
  const char* zone;
  LocalDateTime local;
  sys_seconds instant;
};

TEST(PlatformTimeZone, ReadsTheLocalTimeInItsZoneWhateverTheProcesssZone) {
  const ZoneCase cases[] = {
      {"Asia/Shanghai", {2010, 6, 21, 9, 5, 0}, kShanghaiNineOFive},
      {"Asia/Shanghai", {2011, 1, 1, 0, 0, 0}, sys_days{2010y / 12 / 31} + 16h},
      {"UTC", {2010, 6, 21, 9, 5, 0}, sys_days{2010y / 6 / 21} + 9h + 5min},
      {"America/New_York", {2010, 7, 1, 12, 0, 0}, sys_days{2010y / 7 / 1} + 16h},  // summer time, UTC-4
      {"America/New_York", {2010, 1, 1, 12, 0, 0}, sys_days{2010y / 1 / 1} + 17h},  // winter, UTC-5
      // 02:30 does not exist on 14 March 2010 in New York: read with the offset before.
      {"America/New_York", {2010, 3, 14, 2, 30, 0}, sys_days{2010y / 3 / 14} + 7h + 30min},
  };
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE(c.zone);
    const PlatformTimeZone zone = Zone(c.zone);
    EXPECT_EQ(zone.Name(), c.zone);
    EXPECT_EQ(zone.ToInstant(c.local), c.instant);
    if (c.local.hour != 2) {  // the skipped time shows as 03:30
      EXPECT_EQ(zone.ToLocal(c.instant), c.local);
    }
  }
}

TEST(PlatformTimeZone, RefusesWhatIsNotAZoneName) {
  for (const char* name : {"", "Nowhere/City", "../../etc/passwd", "/usr/share/zoneinfo/UTC", "Asia/../UTC",
                           "Asia/Shanghai\n", "Asia//Shanghai", "Fixed/UTC+08:00:00"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(PlatformTimeZone::Load(name).has_value());
  }
}

EnvironmentVariable Environment(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](const char* name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

TEST(ChoosePlatformTimeZone, TheEnvironmentOverridesTheBuildsZone) {
  EXPECT_EQ(DefaultPlatformTimeZoneName(), "Asia/Shanghai");
  const PlatformTimeZoneChoice byDefault = ChoosePlatformTimeZone(Environment({}));
  ASSERT_TRUE(byDefault.zone);
  EXPECT_EQ(byDefault.zone->Name(), "Asia/Shanghai");
  EXPECT_EQ(byDefault.error, "");
  const PlatformTimeZoneChoice empty = ChoosePlatformTimeZone(Environment({{"VELKOR_PLATFORM_TZ", ""}}));
  ASSERT_TRUE(empty.zone);
  EXPECT_EQ(empty.zone->Name(), "Asia/Shanghai");
  const PlatformTimeZoneChoice chosen = ChoosePlatformTimeZone(Environment({{"VELKOR_PLATFORM_TZ", "Europe/Berlin"}}));
  ASSERT_TRUE(chosen.zone);
  EXPECT_EQ(chosen.zone->Name(), "Europe/Berlin");
  const PlatformTimeZoneChoice wrong = ChoosePlatformTimeZone(Environment({{"VELKOR_PLATFORM_TZ", "Mars/Olympus"}}));
  EXPECT_FALSE(wrong.zone);
  EXPECT_EQ(wrong.error,
            "平台时区“Mars/Olympus”不是时区数据库中的时区（例如 Asia/Shanghai）；请检查 VELKOR_PLATFORM_TZ，"
            "并确认已安装 tzdata");
}

// The setter the program uses, with clock_settime replaced by a recorder.
struct RecordedSettime {
  std::vector<timespec> calls;
  int answer = 0;
  SystemClockSetter::SetRealtime Function() {
    return [this](const timespec& t) {
      calls.push_back(t);
      return answer;
    };
  }
};

// A server kept in UTC used to read "9:05" as 09:05 UTC and jump 8 hours at every login.
TEST(SystemClockSetter, SetsTheInstantOfThePlatformsLocalTime) {
  RecordedSettime settime;
  SystemClockSetter setter(settime.Function());
  PlatformClock platform(Zone("Asia/Shanghai"));
  (void)SyncClock("<script>servertime('time=2010-6-21 9:05:00');</script>", setter, platform);
  ASSERT_EQ(settime.calls.size(), 1u);
  EXPECT_EQ(settime.calls[0].tv_sec, 1277082300);  // 2010-06-21 01:05:00 UTC
  EXPECT_EQ(settime.calls[0].tv_nsec, 0);
  EXPECT_EQ(sys_seconds(seconds(settime.calls[0].tv_sec)), kShanghaiNineOFive);
}

TEST(SystemClockSetter, SaysWhyTheClockWasNotSet) {
  RecordedSettime settime;
  settime.answer = EPERM;
  SystemClockSetter setter(settime.Function());
  const ClockSetResult result = setter.SetTime(kShanghaiNineOFive);
  EXPECT_FALSE(result.set);
  EXPECT_EQ(result.errorCode, EPERM);
  EXPECT_EQ(result.reason, "无法设置本机时钟：没有权限");
}

// The computer's clock stands at 2010-06-20 20:00:00 UTC, which in Shanghai is already
// the 21st, 04:00; the platform's page says 2010-06-21 09:05:00, five hours and five
// minutes ahead.
class SyncClockTest : public ::testing::Test {
 protected:
  sys_seconds m_local = sys_days{2010y / 6 / 20} + 20h;
  PlatformClock m_clock{Zone("Asia/Shanghai"), [this] { return system_clock::time_point(m_local); }};
  testing::RecordingClockSetter m_setter;
  const std::string m_page = "<script>servertime('time=2010-6-21 9:05:00');</script>";
};

TEST_F(SyncClockTest, SetsTheClockToThePlatformsInstant) {
  const ClockSyncResult result = SyncClock(m_page, m_setter, m_clock);
  EXPECT_EQ(result.outcome, ClockSync::ClockSet);
  EXPECT_EQ(m_setter.Instants(), std::vector<sys_seconds>{kShanghaiNineOFive});
  EXPECT_EQ(result.offset, 5h + 5min);
  EXPECT_EQ(m_clock.Offset(), 0s);
  EXPECT_EQ(ClockLeftAloneLogLine(result), "");
}

// Without the right to set the clock (a desktop user), the offset is kept: the dates the
// program uses are the platform's, and the line saying so is written once.
TEST_F(SyncClockTest, WithoutTheRightTheOffsetIsKeptAndSaidOnce) {
  m_setter.RefuseWith(EPERM);
  const ClockSyncResult first = SyncClock(m_page, m_setter, m_clock);
  EXPECT_EQ(first.outcome, ClockSync::OffsetKept);
  EXPECT_EQ(first.offset, 5h + 5min);
  EXPECT_EQ(first.reason, "无法设置本机时钟：没有权限");
  EXPECT_TRUE(first.firstOffset);
  EXPECT_EQ(ClockLeftAloneLogLine(first),
            text::Utf8ToGbk("本机时钟没有改动（无法设置本机时钟：没有权限），日期按平台时间计算：平台时间比本机时钟快 "
                            "5 小时 5 分 0 秒。\r\n"));
  EXPECT_EQ(m_clock.Offset(), 5h + 5min);
  EXPECT_EQ(m_clock.NowOnPlatform(), (LocalDateTime{2010, 6, 21, 9, 5, 0}));
  EXPECT_EQ(m_clock.Today(), (PlatformDate{2010, 6, 21}));

  // Time passes; the platform's day turns before the computer's.
  m_local += 15h;  // 2010-06-21 11:00 UTC; platform 2010-06-22 00:05
  EXPECT_EQ(m_clock.Today(), (PlatformDate{2010, 6, 22}));
  EXPECT_EQ(grabbing::DateStamp(grabbing::PlatformToday(m_clock)()), "2010622");

  // The next login measures again, and says nothing more.
  const ClockSyncResult second = SyncClock("time=2010-6-22 0:04:00')", m_setter, m_clock);
  EXPECT_EQ(second.outcome, ClockSync::OffsetKept);
  EXPECT_EQ(second.offset, 5h + 4min);
  EXPECT_FALSE(second.firstOffset);
  EXPECT_EQ(ClockLeftAloneLogLine(second), "");
  EXPECT_EQ(m_clock.Offset(), 5h + 4min);
}

TEST_F(SyncClockTest, APageWithoutATimeChangesNothing) {
  for (const char* page : {"", "time=2010-2-30 12:00:00')", "no time here"}) {
    const ClockSyncResult result = SyncClock(page, m_setter, m_clock);
    EXPECT_EQ(result.outcome, ClockSync::NoTimeOnPage);
    EXPECT_EQ(ClockLeftAloneLogLine(result), "");
  }
  EXPECT_TRUE(m_setter.Instants().empty());
  EXPECT_EQ(m_clock.Offset(), 0s);
  // Before any sync the platform's date is the computer's clock read in the platform's zone.
  EXPECT_EQ(m_clock.Today(), (PlatformDate{2010, 6, 21}));
}

TEST(ClockLeftAloneLogLine, SaysWhetherThePlatformIsAheadOrBehind) {
  ClockSyncResult result{ClockSync::OffsetKept, -seconds(42), "无法设置本机时钟：没有权限", true};
  EXPECT_EQ(text::GbkToUtf8(ClockLeftAloneLogLine(result)),
            "本机时钟没有改动（无法设置本机时钟：没有权限），日期按平台时间计算：平台时间比本机时钟慢 42 秒。\r\n");
  result.offset = -(8h + 3s);
  EXPECT_EQ(text::GbkToUtf8(ClockLeftAloneLogLine(result)),
            "本机时钟没有改动（无法设置本机时钟：没有权限），日期按平台时间计算：平台时间比本机时钟慢 8 小时 0 分 3 "
            "秒。\r\n");
  result.offset = 0s;
  EXPECT_EQ(text::GbkToUtf8(ClockLeftAloneLogLine(result)),
            "本机时钟没有改动（无法设置本机时钟：没有权限），日期按平台时间计算：平台时间与本机时钟相同。\r\n");
}

// The fake platform stands in for the real one: its clock page shows the platform's time,
// which the program reads back as the present instant on a machine kept in UTC.
TEST(FakePlatformClockPage, ShowsThePlatformsTimeWhateverTheMachinesZone) {
  const sys_seconds before = floor<seconds>(system_clock::now());
  const std::optional<LocalDateTime> shown = ParseTimeText(fake::pages::LocalClockText());
  const sys_seconds after = floor<seconds>(system_clock::now());
  ASSERT_TRUE(shown);
  const sys_seconds instant = Zone("Asia/Shanghai").ToInstant(*shown);
  EXPECT_GE(instant, before);
  EXPECT_LE(instant, after);
}

}  // namespace
}  // namespace velkor::platform
