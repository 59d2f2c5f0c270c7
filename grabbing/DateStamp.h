// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

#include "platform/PlatformClock.h"

namespace velkor::grabbing {

struct LocalDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31

  bool operator==(const LocalDate&) const = default;
};

// Where "today" comes from; the program reads the local clock, tests inject a date.
using DateSource = std::function<LocalDate()>;

[[nodiscard]] LocalDate TodayFromLocalClock();

// The platform's date from its clock (kept offset and zone included). The clock must
// outlive the source.
[[nodiscard]] DateSource PlatformToday(const platform::PlatformClock& clock);

// Year, month and day in decimal without leading zeros, joined: 21 June 2010 gives
// 2010621. The platform's list URLs carry this text.
[[nodiscard]] std::string DateStamp(const LocalDate& date);
[[nodiscard]] std::string DateStamp();

// The name stem of a day's history file, zero-padded (20100621), so that no two days
// share a file as they would under DateStamp (2011115 is both 15 January and 5 November).
[[nodiscard]] std::string HistoryFileStamp(const LocalDate& date);

}  // namespace velkor::grabbing
