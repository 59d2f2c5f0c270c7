// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

namespace velkor::platform {

struct LocalDateTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  bool operator==(const LocalDateTime&) const = default;
};

// Reads a time text such as "2010-6-21 9:05:00" or "2010年6月21日9时5分0秒": up to
// 4 digits of year, then up to 2 digits each of month, day, hour, minute, second,
// each optionally followed by a separator or its unit character. Absent numbers are
// 0. Empty when the text does not follow that form or the date and time do not exist.
[[nodiscard]] std::optional<LocalDateTime> ParseTimeText(std::string_view timeText);

// Cuts the time text out of the clock page (after "time=", up to "')") and reads it.
[[nodiscard]] std::optional<LocalDateTime> ReadClockPage(std::string_view page);

}  // namespace velkor::platform
