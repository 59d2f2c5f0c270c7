// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "statistics/RunPlot.h"
#include "statistics/Snapshot.h"

namespace velkor::win {

using statistics::PlotPoint;

// An axis from 0 to `top`, with grid lines and labels every `step`.
struct PlotAxis {
  double top = 1;
  double step = 1;
  std::wstring title;
};

// The plot of "运行统计": the polls per second (left axis) and the tasks won (right axis)
// over the run's time, in the unit the time axis shows.
struct PlotData {
  std::vector<PlotPoint> rates;
  std::vector<PlotPoint> wins;  // in steps: up where a win was counted, ending on the counter
  PlotAxis time;
  PlotAxis rate;
  PlotAxis winsAxis;
};

[[nodiscard]] PlotData MakePlot(const statistics::Snapshot& snapshot);

// Draws the plot into `area` of `dc` with `font` for its labels: grid, axes with their
// labels and titles, the two lines and their legend below.
void DrawPlot(HDC dc, const RECT& area, const PlotData& plot, HFONT font);

inline constexpr COLORREF kPollRateColour = RGB(0x1F, 0x5F, 0xBF);
inline constexpr COLORREF kWinsColour = RGB(0xC0, 0x00, 0x00);

}  // namespace velkor::win
