// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "statistics/RunPlot.h"
#include "statistics/Snapshot.h"

namespace velkor::win {

// The plot of "运行统计" as the statistics plan it for either window.
using statistics::PlotAxis;
using statistics::PlotPoint;
using PlotData = statistics::RunPlot;

[[nodiscard]] PlotData MakePlot(const statistics::Snapshot& snapshot);

// Draws the plot into `area` of `dc` with `font` for its labels: grid, axes with their
// labels and titles, the two lines and their legend below.
void DrawPlot(HDC dc, const RECT& area, const PlotData& plot, HFONT font);

inline constexpr COLORREF kPollRateColour = RGB(0x1F, 0x5F, 0xBF);
inline constexpr COLORREF kWinsColour = RGB(0xC0, 0x00, 0x00);

}  // namespace velkor::win
