// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace velkor::statistics {

// Number texts that do not depend on the process's locale (a decimal point, never a comma).

// The shortest text that reads back as the same double; "NaN", "+Inf", "-Inf" for the
// special values (the spelling the Prometheus text format reads).
[[nodiscard]] std::string ShortestText(double value);

// The value with exactly `decimals` digits after the point.
[[nodiscard]] std::string FixedText(double value, int decimals);

// A duration as hours, minutes and seconds: 0:05:09, 12:00:00.
[[nodiscard]] std::string ClockText(std::chrono::microseconds duration);

// Microseconds as seconds, shortest form: 28100 -> 0.0281.
[[nodiscard]] std::string SecondsText(std::chrono::microseconds duration);

}  // namespace velkor::statistics
