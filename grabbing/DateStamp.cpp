// SPDX-License-Identifier: MIT
#include "DateStamp.h"

#include <cstdio>
#include <ctime>

#include "system/LocalTime.h"

namespace velkor::grabbing {

LocalDate TodayFromLocalClock() {
  const std::time_t now = std::time(nullptr);
  // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
  const std::tm local = system::LocalCalendarTime(now).calendar;
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

DateSource PlatformToday(const platform::PlatformClock& clock) {
  // Each call reads the clock anew, so the date turns over at the platform's midnight, not the
  // local one.
  return [&clock] {
    const platform::PlatformDate today = clock.Today();
    return LocalDate{today.year, today.month, today.day};
  };
}

std::string DateStamp(const LocalDate& date) {
  return std::to_string(date.year) + std::to_string(date.month) + std::to_string(date.day);
}

std::string DateStamp() { return DateStamp(TodayFromLocalClock()); }

std::string HistoryFileStamp(const LocalDate& date) {
  char buffer[32];
  // Zero padding gives every date eight digits: 15 January 2011 is 20110115 and 5 November 2011 is
  // 20111105.
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", date.year, date.month, date.day);
  return buffer;
}

}  // namespace velkor::grabbing
