// SPDX-License-Identifier: MIT
// The clock texts over any bytes: a time read is a time that exists, and written back in
// the platform's numeric form it reads as the same time. The clock page is read too.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "platform/ClockText.h"

namespace {

using velkor::platform::LocalDateTime;

bool Exists(const LocalDateTime& t) {
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1) return false;
  if (t.day > kDays[t.month - 1] || (t.month == 2 && !leap && t.day > 28)) return false;
  return t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60;
}

void CheckTime(const std::optional<LocalDateTime>& time) {
  if (!time) return;
  VELKOR_FUZZ_CHECK(Exists(*time), "a time read exists");
  const std::string written = std::to_string(time->year) + "-" + std::to_string(time->month) + "-" +
                              std::to_string(time->day) + " " + std::to_string(time->hour) + ":" +
                              std::to_string(time->minute) + ":" + std::to_string(time->second);
  VELKOR_FUZZ_CHECK(velkor::platform::ParseTimeText(written) == time, "a time written back reads the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckTime(velkor::platform::ParseTimeText(bytes));
  CheckTime(velkor::platform::ReadClockPage(bytes));
  return 0;
}
