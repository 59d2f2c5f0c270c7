// SPDX-License-Identifier: MIT
#include "platform/ClockText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/SyncClock.h"
#include "text/Encoding.h"

namespace velkor::platform {
namespace {

// The parser reads GBK bytes, so the Chinese date units are converted from UTF-8 literals first.
std::string Gbk(const char* utf8) { return text::Utf8ToGbk(utf8); }

TEST(ParseTimeText, AcceptsEverySeparatorAndUnit) {
  struct Case {
    std::string text;
    LocalDateTime expected;
  };
  // Any of -, /, ., : or space, or the Chinese units, may split the numbers, and leading zeros are
  // allowed. A unit after the second is optional, and missing time fields parse as zero. 2012-2-29
  // passes because 2012 is a leap year.
  const Case cases[] = {
      {"2010-6-21 9:05:00", {2010, 6, 21, 9, 5, 0}},
      {"2010/06/21 09:05:07", {2010, 6, 21, 9, 5, 7}},
      {"2010.6.21.23.59.59", {2010, 6, 21, 23, 59, 59}},
      {"2010:6:21:9:5:1", {2010, 6, 21, 9, 5, 1}},
      {Gbk("2010年6月21日9时5分7秒"), {2010, 6, 21, 9, 5, 7}},
      {Gbk("2010年6月21日9时5分7"), {2010, 6, 21, 9, 5, 7}},
      {"2010-6-21 9:05", {2010, 6, 21, 9, 5, 0}},
      {"2010-6-21", {2010, 6, 21, 0, 0, 0}},  // absent numbers count as 0
      {"2012-2-29 0:00:00", {2012, 2, 29, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseTimeText(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, c.expected) << c.text;
  }
}

TEST(ParseTimeText, RejectsTimesThatDoNotExistOrDoNotFollowTheForm) {
  // Every case must give no value rather than a clamped one. Among them: impossible dates (2011 is
  // not a leap year), hours, minutes or seconds out of range, trailing text, empty input, a
  // five-digit year, a second with too many digits, and a GBK lead byte with no trail byte.
  const std::vector<std::string> bad = {
      "2010-2-30 12:00:00",  // no 30 February
      "2011-2-29 0:0:0",
      "2010-13-1 0:0:0",
      "2010-0-1",
      "2010-6-31",
      "2010-6-21 24:00:00",
      "2010-6-21 9:60:00",
      "2010-6-21 9:05:60",
      "2010-6-21 9:05:00x",  // something other than 秒 after the second
      "abc",
      "",
      "20100-6-21",                  // too many year digits
      "2010-6-21 9:05:000000000000",  // huge second
      "\xD5",                        // lone lead byte
  };
  for (const std::string& text : bad) {
    EXPECT_FALSE(ParseTimeText(text).has_value()) << text;
  }
}

TEST(ReadClockPage, CutsTheTextBetweenTimeAndTheClosingMarker) {
  // The time text is taken after the time= marker and before the closing "')", and both markers
  // are required. The marker is matched without regard to case: TIME= works here and time= works
  // in SyncClock below.
  const auto t = ReadClockPage("<script>var s=('x');show(TIME=2010-6-21 9:05:00');</script>");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(*t, (LocalDateTime{2010, 6, 21, 9, 5, 0}));
  EXPECT_FALSE(ReadClockPage("time=2010-6-21 9:05:00").has_value());   // no closing marker
  EXPECT_FALSE(ReadClockPage("2010-6-21 9:05:00')").has_value());      // no time=
  EXPECT_FALSE(ReadClockPage("").has_value());
}

// A ClockSetter that records each instant instead of changing the system clock and always reports
// success.
class RecordingClock final : public ClockSetter {
 public:
  ClockSetResult SetTime(std::chrono::sys_seconds instant) override {
    sets.push_back(instant);
    return {true, 0, {}};
  }
  std::vector<std::chrono::sys_seconds> sets;
};

TEST(SyncClock, SetsTheClockOnlyFromAValidTime) {
  RecordingClock clock;
  // Dereferencing Load assumes the time zone database holds this zone; page times are read as
  // local times in it.
  PlatformClock platform(*PlatformTimeZone::Load("Asia/Shanghai"));
  EXPECT_EQ(SyncClock("time=2010-6-21 9:05:00')", clock, platform).outcome, ClockSync::ClockSet);
  EXPECT_EQ(SyncClock("time=2010-2-30 12:00:00')", clock, platform).outcome, ClockSync::NoTimeOnPage);
  EXPECT_EQ(SyncClock("", clock, platform).outcome, ClockSync::NoTimeOnPage);
  ASSERT_EQ(clock.sets.size(), 1u);
  // Only the single valid page reached SetTime. 1277082300 is 2010-06-21 01:05:00 UTC, eight hours
  // behind the Shanghai wall time 09:05:00.
  EXPECT_EQ(clock.sets[0].time_since_epoch().count(), 1277082300);  // 2010-06-21 09:05:00 in Shanghai
}

}  // namespace
}  // namespace velkor::platform
