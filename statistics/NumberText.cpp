// SPDX-License-Identifier: MIT
#include "statistics/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace velkor::statistics {

// std::to_chars with no format writes the shortest text that reads back as the same double. NaN
// and the infinities are caught first, so they come out in the "NaN", "+Inf" and "-Inf" spelling
// rather than the library's own.
std::string ShortestText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  // The shortest form of any double takes well under 64 characters.
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return {buffer.data(), result.ptr};
}

std::string FixedText(double value, int decimals) {
  if (!std::isfinite(value)) return ShortestText(value);
  // A finite double has at most 309 digits before the point, so 400 characters leave room for the
  // sign, the point and the decimals.
  std::array<char, 400> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
  return {buffer.data(), result.ptr};
}

std::string ClockText(std::chrono::microseconds duration) {
  // Negative durations read as 0, and partial seconds are cut off. For example, 309,999,999 µs
  // becomes 309 s, shown as 0:05:09. Hours have no upper limit.
  const std::int64_t total = duration.count() > 0 ? duration.count() / 1'000'000 : 0;
  const std::int64_t minutes = total / 60 % 60;
  const std::int64_t seconds = total % 60;
  std::string text = std::to_string(total / 3600) + ':';
  if (minutes < 10) text += '0';
  text += std::to_string(minutes) + ':';
  if (seconds < 10) text += '0';
  text += std::to_string(seconds);
  return text;
}

std::string SecondsText(std::chrono::microseconds duration) {
  return ShortestText(static_cast<double>(duration.count()) / 1e6);
}

}  // namespace velkor::statistics
