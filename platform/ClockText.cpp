// SPDX-License-Identifier: MIT
#include "ClockText.h"

#include <array>
#include <string>

#include "text/Encoding.h"
#include "text/GbkText.h"

namespace velkor::platform {
namespace {

// One field of the time text: how many digits it may take and which unit may follow it.
struct Field {
  int maxDigits;
  const char* unitUtf8;  // the unit character allowed after the number, or nullptr
};

// year 年, month 月, day 日, hour 时, minute 分, second (秒 is handled at the end)
constexpr std::array<Field, 6> kFields{{{4, "年"}, {2, "月"}, {2, "日"}, {2, "时"}, {2, "分"}, {2, nullptr}}};

// Gregorian rule: 2000 and 2024 are leap years, 1900 is not.
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (m == 2 && IsLeap(y)) ? 29 : kDays[m - 1];
}

bool Exists(const LocalDateTime& t) {
  // Hour, minute and second are never negative, because parsing only adds digits, so only their
  // upper bounds are checked.
  return t.year >= 1 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= DaysInMonth(t.year, t.month) &&
         t.hour < 24 && t.minute < 60 && t.second < 60;
}

bool StartsWith(std::string_view s, std::size_t at, std::string_view prefix) {
  // Callers keep at within the text, so the unsigned subtraction cannot wrap.
  return s.size() - at >= prefix.size() && s.compare(at, prefix.size(), prefix) == 0;
}

}  // namespace

std::optional<LocalDateTime> ParseTimeText(std::string_view timeText) {
  std::array<int, 6> values{};
  std::size_t at = 0;
  for (std::size_t f = 0; f < kFields.size(); ++f) {
    int digits = 0;
    // The digit limit lets fields run together: "20100621" reads as year 2010, month 06, day 21.
    while (at < timeText.size() && digits < kFields[f].maxDigits && timeText[at] >= '0' && timeText[at] <= '9') {
      values[f] = values[f] * 10 + (timeText[at] - '0');
      ++at;
      ++digits;
    }
    if (f + 1 == kFields.size()) break;
    // When the text runs out, the remaining fields stay 0, so "2010-6-21" reads as midnight.
    if (at >= timeText.size()) continue;
    const char c = timeText[at];
    // A space is a separator only after the day. Any other character is left in place, the next
    // field then reads no digits, and the trailing check later refuses it.
    if (c == '-' || c == '.' || c == '/' || c == ':' || (f == 2 && c == ' ')) {
      ++at;
    } else if (const std::string unit = text::Utf8ToGbk(kFields[f].unitUtf8); StartsWith(timeText, at, unit)) {
      at += unit.size();
    }
  }
  // Only a trailing 秒 may follow the seconds; "9:05:00 PM" stops at " PM" and gives nothing.
  if (at < timeText.size()) {
    static const std::string kSecondUnit = text::Utf8ToGbk("秒");
    if (!StartsWith(timeText, at, kSecondUnit) || at + kSecondUnit.size() != timeText.size()) return std::nullopt;
  }
  const LocalDateTime time{values[0], values[1], values[2], values[3], values[4], values[5]};
  if (!Exists(time)) return std::nullopt;
  return time;
}

std::optional<LocalDateTime> ReadClockPage(std::string_view page) {
  const int at = text::find(page, "time=", 1, true);
  if (at == text::kNotFound) return std::nullopt;
  // Skips the five characters of "time=".
  const int begin = at + 5;
  // The time text ends at the first "')" after it; a page missing either marker gives nothing.
  const int end = text::find(page, "')", begin, true);
  if (end == text::kNotFound) return std::nullopt;
  return ParseTimeText(text::mid(page, begin, end - begin));
}

}  // namespace velkor::platform
