// SPDX-License-Identifier: MIT
#include "statistics/RunPlot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

namespace velkor::statistics {
namespace {

void SetTimeUnit(RunPlot& plot, double lastSecond) {
  if (lastSecond <= 120) {
    plot.unitSeconds = 1;
    plot.time.title = "运行时间（秒）";
  } else if (lastSecond <= 120 * 60) {
    plot.unitSeconds = 60;
    plot.time.title = "运行时间（分钟）";
  } else {
    plot.unitSeconds = 3600;
    plot.time.title = "运行时间（小时）";
  }
}

// A step of 1, 2 or 5 times a power of ten that cuts `range` into about `parts` parts.
double NiceStep(double range, int parts) {
  const double raw = std::max(range / parts, 1e-9);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= raw) return factor * power;
  }
  return 10 * power;
}

// Grid lines at whole steps from 0; the top on one of them unless it is the time axis,
// which ends where the run has got to.
void SetNiceRange(PlotAxis& axis, double highest, double smallestTop, int parts, bool whole, bool topOnStep = true) {
  double step = NiceStep(std::max(highest, smallestTop), parts);
  if (whole) step = std::max(1.0, std::round(step));
  axis.step = step;
  axis.top = std::max(smallestTop, topOnStep ? std::ceil(highest / step) * step : highest);
}

}  // namespace

RunPlot PlanRunPlot(const Snapshot& s) {
  RunPlot plot;
  // The samples are whole seconds; the run goes on to its elapsed time (the moment it ended,
  // for a finished run), where the wins line ends on the counter.
  const double sampled = s.series.empty() ? 0 : s.series.back().seconds;
  const double last = std::max(sampled, std::chrono::duration<double>(s.elapsed).count());
  SetTimeUnit(plot, last);
  const double unit = plot.unitSeconds;
  double highestRate = 0;
  std::uint64_t previousWins = 0;
  plot.rates.reserve(s.series.size());
  plot.wins.reserve(s.series.size() * 2 + 3);
  plot.wins.push_back({0, 0});
  for (const SeriesPoint& point : s.series) {
    const double x = point.seconds / unit;
    plot.rates.push_back({x, point.pollsPerSecond});
    // Wins climb in steps at the sample where they were counted.
    if (point.wins != previousWins) plot.wins.push_back({x, static_cast<double>(previousWins)});
    plot.wins.push_back({x, static_cast<double>(point.wins)});
    previousWins = point.wins;
    highestRate = std::max(highestRate, point.pollsPerSecond);
  }
  // The counter is read apart from the samples; it never stands below them.
  const std::uint64_t won = std::max(s.won, previousWins);
  const double x = last / unit;
  if (last > sampled) plot.wins.push_back({x, static_cast<double>(previousWins)});
  if (won != previousWins) plot.wins.push_back({x, static_cast<double>(won)});

  SetNiceRange(plot.time, last / unit, unit == 1 ? 10.0 : 1.0, 6, false, false);
  // Some room above the highest rate and the last win, so the lines do not run along the top.
  plot.rate.title = "次/秒";
  SetNiceRange(plot.rate, highestRate * 1.1, 5.0, 5, false);
  plot.winsAxis.title = "抢到";
  SetNiceRange(plot.winsAxis, static_cast<double>(won) * 1.1, 4.0, 4, true);
  return plot;
}

}  // namespace velkor::statistics
