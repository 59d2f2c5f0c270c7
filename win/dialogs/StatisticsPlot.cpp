// SPDX-License-Identifier: MIT
#include "win/dialogs/StatisticsPlot.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "statistics/RunPlot.h"
#include "system/WideText.h"

namespace velkor::win {
namespace {

// Caps each axis at 101 lines, so a tiny or zero step cannot loop without end.
constexpr int kMostGridLines = 100;

// Whole values are rounded to the nearest integer. Others use up to 6 significant digits in
// general format, for example 0.5 gives "0.5" and 1234567 gives "1.23457e+06".
std::wstring Label(double value, bool whole) {
  if (whole) return std::to_wstring(std::llround(value));
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6).ptr;
  return std::wstring(text, end);
}

// Maps plot values to pixels, with x growing from the left and y growing up from the bottom. For
// example, with axis.top 10 and a plot from 56 to 356, x = 5 lands at 56 + 150 = 206.
struct Frame {
  RECT plot;
  int X(const PlotAxis& axis, double x) const {
    return plot.left + static_cast<int>(std::lround(x / axis.top * (plot.right - plot.left)));
  }
  int Y(const PlotAxis& axis, double y) const {
    return plot.bottom - static_cast<int>(std::lround(y / axis.top * (plot.bottom - plot.top)));
  }
};

void Text(HDC dc, int x, int y, const std::wstring& text, UINT align) {
  SetTextAlign(dc, align);
  TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// A single point is doubled because Polyline draws nothing with fewer than two points. The pen is
// deselected before it is deleted.
void DrawSeries(HDC dc, const Frame& frame, const PlotAxis& time, const PlotAxis& values,
                const std::vector<PlotPoint>& points, COLORREF colour) {
  if (points.empty()) return;
  std::vector<POINT> drawn;
  drawn.reserve(points.size());
  for (const PlotPoint& p : points) drawn.push_back({frame.X(time, p.x), frame.Y(values, p.y)});
  HPEN pen = CreatePen(PS_SOLID, 2, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  if (drawn.size() == 1) drawn.push_back(drawn.front());
  Polyline(dc, drawn.data(), static_cast<int>(drawn.size()));
  SelectObject(dc, old);
  DeleteObject(pen);
}

}  // namespace

PlotData MakePlot(const statistics::Snapshot& s) { return statistics::PlanRunPlot(s); }

// Saves the DC state and restores it at the end. The grid and axis pens are deleted only after
// RestoreDC, since one of them is still selected until then.
void DrawPlot(HDC dc, const RECT& area, const PlotData& plot, HFONT font) {
  const int saved = SaveDC(dc);
  SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0x30, 0x30, 0x30));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int line = metrics.tmHeight;

  // Leaves 56 px on each side for the value labels, one line plus 10 px above for the titles, and
  // three lines plus 14 px below for the time labels, the time title and the legend.
  Frame frame{{area.left + 56, area.top + line + 10, area.right - 56, area.bottom - 3 * line - 14}};
  // In an area too small for a 10-px plot, nothing is drawn.
  if (frame.plot.right <= frame.plot.left + 10 || frame.plot.bottom <= frame.plot.top + 10) {
    RestoreDC(dc, saved);
    return;
  }
  HPEN grid = CreatePen(PS_SOLID, 1, RGB(0xDD, 0xDD, 0xDD));
  HPEN axis = CreatePen(PS_SOLID, 1, RGB(0x60, 0x60, 0x60));

  // The grid and the labels of both value axes (rates left, wins right) and of the time.
  SelectObject(dc, grid);
  // The 1e-9 allowance keeps the last line when rounding pushes it just over the top. For example,
  // step 0.1 times 3 gives 0.30000000000000004, which is above a top of 0.3.
  for (int i = 0; i <= kMostGridLines && i * plot.rate.step <= plot.rate.top + 1e-9; ++i) {
    const int y = frame.Y(plot.rate, i * plot.rate.step);
    Line(dc, frame.plot.left, y, frame.plot.right, y);
    Text(dc, frame.plot.left - 6, y - line / 2, Label(i * plot.rate.step, false), TA_RIGHT | TA_TOP);
  }
  // The wins axis gets labels only. The horizontal grid follows the rate axis.
  for (int i = 0; i <= kMostGridLines && i * plot.winsAxis.step <= plot.winsAxis.top + 1e-9; ++i) {
    const int y = frame.Y(plot.winsAxis, i * plot.winsAxis.step);
    Text(dc, frame.plot.right + 6, y - line / 2, Label(i * plot.winsAxis.step, true), TA_LEFT | TA_TOP);
  }
  for (int i = 0; i <= kMostGridLines && i * plot.time.step <= plot.time.top + 1e-9; ++i) {
    const int x = frame.X(plot.time, i * plot.time.step);
    Line(dc, x, frame.plot.top, x, frame.plot.bottom);
    Text(dc, x, frame.plot.bottom + 4, Label(i * plot.time.step, false), TA_CENTER | TA_TOP);
  }
  SelectObject(dc, axis);
  Line(dc, frame.plot.left, frame.plot.top, frame.plot.left, frame.plot.bottom);
  Line(dc, frame.plot.left, frame.plot.bottom, frame.plot.right, frame.plot.bottom);
  // Ends one pixel lower because LineTo leaves out its end point, which would leave the
  // bottom-right corner unset.
  Line(dc, frame.plot.right, frame.plot.top, frame.plot.right, frame.plot.bottom + 1);

  // The titles: over each value axis, under the time axis.
  Text(dc, frame.plot.left, area.top + 2, system::WideFromUtf8(plot.rate.title), TA_CENTER | TA_TOP);
  // Centred on the right axis line, over the wins labels.
  Text(dc, frame.plot.right, area.top + 2, system::WideFromUtf8(plot.winsAxis.title), TA_CENTER | TA_TOP);
  Text(dc, (frame.plot.left + frame.plot.right) / 2, frame.plot.bottom + line + 6,
       system::WideFromUtf8(plot.time.title), TA_CENTER | TA_TOP);

  DrawSeries(dc, frame, plot.time, plot.rate, plot.rates, kPollRateColour);
  DrawSeries(dc, frame, plot.time, plot.winsAxis, plot.wins, kWinsColour);

  // The legend, centred under the time axis's title.
  const std::wstring names[] = {L"轮询 次/秒", L"抢到（累计）"};
  const COLORREF colours[] = {kPollRateColour, kWinsColour};
  int width = 0;
  for (const std::wstring& name : names) {
    SIZE size{};
    GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &size);
    // Each entry takes a 22-px sample line, a 6-px gap, the text and 16 px before the next entry.
    width += 28 + size.cx + 16;
  }
  int x = (frame.plot.left + frame.plot.right - width) / 2;
  const int y = frame.plot.bottom + 2 * line + 10;
  for (int i = 0; i < 2; ++i) {
    HPEN pen = CreatePen(PS_SOLID, 2, colours[i]);
    SelectObject(dc, pen);
    Line(dc, x, y + line / 2, x + 22, y + line / 2);
    // Selects the axis pen again so the coloured pen is no longer selected when it is deleted.
    SelectObject(dc, axis);
    DeleteObject(pen);
    Text(dc, x + 28, y, names[i], TA_LEFT | TA_TOP);
    SIZE size{};
    GetTextExtentPoint32W(dc, names[i].c_str(), static_cast<int>(names[i].size()), &size);
    x += 28 + size.cx + 16;
  }

  RestoreDC(dc, saved);
  DeleteObject(grid);
  DeleteObject(axis);
}

}  // namespace velkor::win
