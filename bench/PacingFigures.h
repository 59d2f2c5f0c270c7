// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// What the two pacing benchmarks (the engine against throttling platforms, and the same
// pacings in virtual time) share: the pacings' names and how their figures are printed.
namespace velkor::bench {

enum class Pacing { Smart, Adaptive, Fixed };

inline const char* Name(Pacing pacing) {
  switch (pacing) {
    case Pacing::Smart:
      return "smart";
    case Pacing::Adaptive:
      return "adaptive";
    case Pacing::Fixed:
      return "fixed 0.1 s";
  }
  return "";
}

// The p-th share of v (0 < p <= 1), nearest rank; 0 for no values.
inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

// A reaction in whole milliseconds; "inf" for a task that was not caught.
inline std::string Late(double ms) {
  if (!std::isfinite(ms)) return "inf";
  char text[32];
  std::snprintf(text, sizeof(text), "%.0f", ms);
  return text;
}

// A command-line number that is all number and not negative.
inline bool ReadNumber(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0' && out >= 0;
}

}  // namespace velkor::bench
