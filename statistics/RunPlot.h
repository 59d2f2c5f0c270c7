// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "statistics/Snapshot.h"

namespace velkor::statistics {

struct PlotPoint {
  double x;
  double y;
  bool operator==(const PlotPoint&) const = default;
};

// An axis from 0 to `top`, with grid lines and labels every `step`; its title in UTF-8.
struct PlotAxis {
  double top = 1;
  double step = 1;
  std::string title;
};

// What the plot of "运行统计" shows, whichever toolkit draws it: the polls per second (left
// axis) and the tasks won (right axis) over the run's time, in the unit the time axis shows
// (seconds for the first two minutes, then minutes, then hours).
struct RunPlot {
  std::vector<PlotPoint> rates;
  std::vector<PlotPoint> wins;  // in steps: up where a win was counted, ending on the counter
  PlotAxis time;
  PlotAxis rate;
  PlotAxis winsAxis;
  double unitSeconds = 1;
};

[[nodiscard]] RunPlot PlanRunPlot(const Snapshot& snapshot);

}  // namespace velkor::statistics
