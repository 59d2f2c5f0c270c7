// SPDX-License-Identifier: MIT
// "运行统计": the figures as the Linux window shows them, the plot's lines and axes, the
// drawing of both lines, and the window read once a second while shown and not while hidden.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "DialogRobot.h"
#include "TestWindow.h"
#include "support/KnownSnapshot.h"
#include "win/dialogs/DialogControlIds.h"
#include "win/dialogs/StatisticsFigures.h"
#include "win/dialogs/StatisticsPlot.h"
#include "win/dialogs/StatisticsWindow.h"

namespace velkor::win {
namespace {

using statistics::Snapshot;
using std::chrono::microseconds;

// The known ten-minute run, with an unknown count apart from the failures', the adaptive
// pacing's figures and a plot long enough for a dip.
Snapshot ExampleSnapshot() {
  // Starts from the shared known run and overrides only the fields the tests below depend on, so
  // each figure's expected text can be traced to a value set here or in the known snapshot.
  Snapshot s = velkor::testing::KnownSnapshot();
  s.unknown = 11;
  // 12'500 µs reads as "12.5毫秒", so the gap is shown in milliseconds with one decimal.
  s.pacingGap = microseconds(12'500);
  // 30.54 reads as "30.5 次/秒": the rate is shown with one decimal.
  s.pacingLearnedRate = 30.54;
  // The third field is the win count at that sample: it goes 0, 0, 1, 1, 3, so the wins line steps
  // up at 3 s and again at 5 s. The zero rate at 4 s is the dip.
  s.series = {{1, 30, 0}, {2, 31, 0}, {3, 29, 1}, {4, 0, 1}, {5, 12.5, 3}};
  return s;
}

// Finds the name's index in kStatisticsFigures and returns the FigureTexts entry at that index, so
// FigureTexts must follow the table's order. An unknown name records a failure and returns an
// empty string, so the caller's comparison fails too instead of stopping the test.
std::wstring FigureText(const statistics::Snapshot& s, std::string_view name) {
  const auto texts = FigureTexts(s);
  for (std::size_t i = 0; i < kStatisticsFigures.size(); ++i) {
    if (kStatisticsFigures[i].name == name) return texts[i];
  }
  ADD_FAILURE() << "no figure " << name;
  return {};
}

TEST(StatisticsFigures, EveryFigureReadsAsTheLinuxWindowShowsIt) {
  const struct {
    const char* name;
    const wchar_t* text;
  } expected[] = {
      {"runTime", L"0:10:05"},           {"polls", L"18000"},
      {"rateLast10s", L"31.0 次/秒"},    {"rateRun", L"29.7 次/秒"},
      {"throttlePages", L"3"},           {"backoff", L"6.0 秒"},
      {"transportFailures", L"1"},       {"tasksSeen", L"820"},
      {"tasksOffered", L"40"},           {"tasksJudged", L"38"},
      {"refusedBlacklist", L"2"},        {"refusedDailyLimit", L"3"},
      {"refusedDepositRange", L"5"},     {"acceptRequests", L"28"},
      {"won", L"20"},                    {"lost", L"7"},
      {"unknown", L"11"},                {"roundTripMedian", L"28.1毫秒"},
      {"roundTripP95", L"41.0毫秒"},     {"reactionMedian", L"35.2毫秒"},
      {"reactionP95", L"60.3毫秒"},      {"pacingGap", L"12.5毫秒"},
      {"pacingRate", L"30.5 次/秒"},
  };
  // Fails to compile if a figure is added to or removed from kStatisticsFigures without the same
  // change to this table.
  static_assert(std::size(expected) == kStatisticsFigures.size());
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(FigureText(ExampleSnapshot(), e.name), e.text);
  }
}

// A default snapshot has measured nothing: the time and pacing figures show an em dash, while a
// plain counter such as polls shows "0".
TEST(StatisticsFigures, NothingMeasuredShowsADash) {
  for (const char* name : {"roundTripMedian", "roundTripP95", "reactionMedian", "reactionP95", "pacingGap", "pacingRate"})
    EXPECT_EQ(FigureText(Snapshot{}, name), L"—") << name;
  EXPECT_EQ(FigureText(Snapshot{}, "polls"), L"0");
}

TEST(StatisticsPlot, ThePollRateAndTheWinsOfEveryPoint) {
  Snapshot s = ExampleSnapshot();
  // Ending the run at 5 s, on the last sample, with won equal to that sample's count of 3 means no
  // extra step is added after the last sample.
  s.elapsed = std::chrono::seconds(5);
  s.won = 3;
  const PlotData plot = MakePlot(s);
  EXPECT_EQ(plot.rates, (std::vector<PlotPoint>{{1, 30}, {2, 31}, {3, 29}, {4, 0}, {5, 12.5}}));
  // The wins climb in steps where they were counted, from 0 at the start.
  EXPECT_EQ(plot.wins,
            (std::vector<PlotPoint>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {4, 1}, {5, 1}, {5, 3}}));
  EXPECT_EQ(plot.time.title, "运行时间（秒）");
  // Uses GE rather than EQ because an axis top may be rounded up past the largest value.
  EXPECT_GE(plot.time.top, 5);
  EXPECT_GE(plot.rate.top, 31);
  EXPECT_GE(plot.winsAxis.top, 3);
  EXPECT_EQ(plot.rate.title, "次/秒");
  EXPECT_EQ(plot.winsAxis.title, "抢到");
  // Whole steps on the wins axis; every top on a step except the time's.
  EXPECT_EQ(plot.winsAxis.step, std::round(plot.winsAxis.step));
  for (const PlotAxis* axis : {&plot.rate, &plot.winsAxis}) {
    // top / step must be a whole number of steps. The 1e-9 tolerance absorbs floating-point
    // division error.
    const double steps = axis->top / axis->step;
    EXPECT_NEAR(steps, std::round(steps), 1e-9);
  }
}

TEST(StatisticsPlot, TheWinsLineEndsOnTheCounterWhenTheRunEnds) {
  const struct {
    const char* name;
    double elapsed;
    int won;
    std::vector<PlotPoint> lastPoints;
  } cases[] = {
      // Samples at 1 s and 2 s ({1, 30, 0}, {2, 31, 1}); the run ends after them.
      {"the target reached between two samples", 2.4, 2, {{2, 1}, {2.4, 1}, {2.4, 2}}},
      {"no win after the last sample", 2.7, 1, {{2, 0}, {2, 1}, {2.7, 1}}},
      {"ended on a sample, a win counted at it", 2.0, 2, {{2, 1}, {2, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Snapshot s;
    s.series = {{1, 30, 0}, {2, 31, 1}};
    // Converts fractional seconds to whole microseconds, e.g. 2.4 becomes 2'400'000 µs.
    s.elapsed = std::chrono::duration_cast<microseconds>(std::chrono::duration<double>(c.elapsed));
    s.won = static_cast<std::uint64_t>(c.won);
    const PlotData plot = MakePlot(s);
    // Guards the iterator arithmetic below, which would otherwise start before begin().
    ASSERT_GE(plot.wins.size(), c.lastPoints.size());
    const std::vector<PlotPoint> last(plot.wins.end() - static_cast<std::ptrdiff_t>(c.lastPoints.size()),
                                      plot.wins.end());
    // Only the tail is compared: the points from where the last sample's count is reached to the
    // end of the run.
    EXPECT_EQ(last, c.lastPoints);
    // The time axis covers the whole run, not just the last sample.
    EXPECT_GE(plot.time.top, c.elapsed);
  }
}

TEST(StatisticsPlot, LongerRunsAreShownInMinutesThenHours) {
  const struct {
    double seconds;
    const char* title;
    double lastX;
  } cases[] = {{120, "运行时间（秒）", 120}, {121, "运行时间（分钟）", 121.0 / 60}, {7201, "运行时间（小时）", 7201.0 / 3600}};
  for (const auto& c : cases) {
    Snapshot s;
    s.series = {{c.seconds, 4, 0}};
    s.elapsed = std::chrono::duration_cast<microseconds>(std::chrono::duration<double>(c.seconds));
    const PlotData plot = MakePlot(s);
    EXPECT_EQ(plot.time.title, c.title);
    ASSERT_EQ(plot.rates.size(), 1u);
    EXPECT_DOUBLE_EQ(plot.rates[0].x, c.lastX);
  }
}

// Pixels of `colour` in a plot drawn off screen.
int PixelsOf(const PlotData& plot, COLORREF colour) {
  constexpr int kWidth = 800;
  constexpr int kHeight = 400;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kWidth;
  // A negative height makes a top-down DIB. The pixel count below does not depend on row order.
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biPlanes = 1;
  // At 32 bits each pixel is one std::uint32_t, which is how the buffer is read below.
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT area{0, 0, kWidth, kHeight};
  FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawPlot(dc, area, plot, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  // Makes sure batched GDI drawing has reached the DIB bits before they are read.
  GdiFlush();
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  // A COLORREF holds 0x00BBGGRR, while a 32-bit DIB pixel read as a std::uint32_t is 0x00RRGGBB.
  // For example, RGB(255, 0, 0) is 0x0000FF as a COLORREF and 0xFF0000 as a pixel.
  const std::uint32_t wanted = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  const int count = static_cast<int>(
      std::count_if(pixels, pixels + kWidth * kHeight, [wanted](std::uint32_t p) { return (p & 0xFFFFFF) == wanted; }));
  // Reselects the old object first, because a bitmap still selected into a DC cannot be deleted.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return count;
}

TEST(StatisticsPlot, BothLinesAreDrawnInTheirColours) {
  const PlotData plot = MakePlot(ExampleSnapshot());
  // Far more than the legend's two short samples: the lines themselves.
  EXPECT_GT(PixelsOf(plot, kPollRateColour), 400);
  EXPECT_GT(PixelsOf(plot, kWinsColour), 400);
  PlotData noRates = plot;
  noRates.rates.clear();
  // With the rate points cleared, only the legend's short sample of that colour remains.
  EXPECT_LT(PixelsOf(noRates, kPollRateColour), 200);
}

TEST(StatisticsWindow, ReadsOnceASecondWhileShownAndNotWhileHidden) {
  int reads = 0;
  // Each read stores its own count in polls, so the polls figure on screen tells which read the
  // window last showed.
  StatisticsWindow window(nullptr, [&reads] {
    ++reads;
    Snapshot s = ExampleSnapshot();
    s.polls = static_cast<std::uint64_t>(reads);
    return s;
  });
  HWND handle = window.handle();
  // Under Wine, without an X display no window is created and the handle is null.
  ASSERT_NE(handle, nullptr) << "no window: Wine needs an X display (DISPLAY)";
  EXPECT_FALSE(IsWindowVisible(handle));
  // Creating the window neither shows it nor reads.
  EXPECT_EQ(reads, 0);

  window.Open();
  EXPECT_TRUE(IsWindowVisible(handle));
  EXPECT_EQ(reads, 1);  // at once when opened
  // polls is the second figure, hence the first figure's id + 1.
  EXPECT_EQ(testing::TextOf(handle, dialog_ids::kFirstStatisticsFigure + 1), L"1");
  wchar_t title[32]{};
  GetWindowTextW(handle, title, 32);
  EXPECT_EQ(std::wstring(title), L"运行统计");
  // Every figure in its place.
  Snapshot first = ExampleSnapshot();
  first.polls = 1;
  const auto texts = FigureTexts(first);
  for (std::size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(testing::TextOf(handle, dialog_ids::kFirstStatisticsFigure + static_cast<int>(i)), texts[i]);

  // Waits up to 10 s for two more once-a-second reads, leaving room for a slow machine.
  ASSERT_TRUE(testing::TestWindow::PumpUntil([&reads] { return reads >= 3; }, 10000));
  // Compares with the latest read, since another read may land between the pump and this check.
  EXPECT_EQ(testing::TextOf(handle, dialog_ids::kFirstStatisticsFigure + 1), std::to_wstring(reads));

  // Closed by the user: hidden, and read no more.
  SendMessageW(handle, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(handle));
  const int readsWhenClosed = reads;
  // 2.5 s is longer than two periods, so a timer still running while hidden would have read by
  // then.
  EXPECT_FALSE(testing::TestWindow::PumpUntil([&] { return reads > readsWhenClosed; }, 2500));

  // Opened again: the same window, read at once.
  window.Open();
  EXPECT_EQ(window.handle(), handle);
  EXPECT_TRUE(IsWindowVisible(handle));
  // Reopening reads once at once, without waiting for the next tick.
  EXPECT_EQ(reads, readsWhenClosed + 1);
}

}  // namespace
}  // namespace velkor::win
