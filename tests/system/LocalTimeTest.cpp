// SPDX-License-Identifier: MIT
#include "system/LocalTime.h"

#include <gtest/gtest.h>

#include "support/ProcessTimeZone.h"

namespace velkor::system {
namespace {

TEST(LocalTime, TheCalendarAndTheOffsetOfTheProcesssZone) {
  // POSIX zone strings count west as positive: CST-8 is UTC+8, so 05:33 becomes 13:33; NST+3:30 is
  // UTC-3:30, so 05:33 becomes 02:03 the same day.
  const struct {
    const char* zone;
    long offset;
    int hour;
    int minute;
  } cases[] = {
      {"UTC0", 0, 5, 33},
      {"CST-8", 8 * 3600, 13, 33},
      {"NST+3:30", -(3 * 3600 + 1800), 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    velkor::testing::SetProcessTimeZone(c.zone);
    const LocalTime local = LocalCalendarTime(1714973589);  // 2024-05-06 05:33:09 UTC, a Monday
    EXPECT_EQ(local.utcOffsetSeconds, c.offset);
    EXPECT_EQ(local.calendar.tm_hour, c.hour);
    EXPECT_EQ(local.calendar.tm_min, c.minute);
    EXPECT_EQ(local.calendar.tm_sec, 9);
    // No case crosses midnight, so the day of month and the weekday stay 6 and Monday in every
    // zone.
    EXPECT_EQ(local.calendar.tm_mday, 6);
    EXPECT_EQ(local.calendar.tm_wday, 1);
  }
  velkor::testing::SetProcessTimeZone(nullptr);
}

}  // namespace
}  // namespace velkor::system
