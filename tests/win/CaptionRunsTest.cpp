// SPDX-License-Identifier: MIT
// Captions with gaps drawn in 宋体's cells: where each word after a gap starts, for fonts
// whose spaces and Latin letters are not half a Chinese character wide, and the window's
// own captions drawn that way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "win/CaptionRuns.h"
#include "win/CellCaption.h"
#include "win/FormTable.h"

namespace velkor::win::testing {
namespace {

// A font like WenQuanYi Micro Hei: Chinese characters `wide` pixels, every other
// character (the space too) `narrow`.
TextWidth Proportional(int wide, int narrow) {
  return [wide, narrow](std::wstring_view text) {
    int width = 0;
    for (const wchar_t c : text) width += c >= 0x2E80 ? wide : narrow;
    return width;
  };
}

struct RunsCase {
  const char* what;
  std::wstring caption;
  int wide;
  int narrow;
  std::vector<CaptionRun> runs;
};

TEST(CaptionRuns, WordsAfterGapsStartAtTheirSongTiCell) {
  const std::vector<RunsCase> cases = {
      {"no gap: one run from the start", L"接手小号：", 14, 5, {{L"接手小号：", 0}}},
      {"a single space belongs to its words; 15 cells of words, 19 of gap",
       L"担保金 大于等于                   小于等于",
       14,
       5,
       {{L"担保金 大于等于", 0}, {L"小于等于", 34 * 7}}},
      {"letters and a slash count one cell each",
       L"延迟/秒       此处如果",
       14,
       5,
       {{L"延迟/秒", 0}, {L"此处如果", 14 * 7}}},
      {"full-width colon counts two cells", L"密    码：", 12, 3, {{L"密", 0}, {L"码：", 6 * 6}}},
      {"a gap in the middle of a sentence", L"只接     次", 16, 4, {{L"只接", 0}, {L"次", 9 * 8}}},
      {"several gaps",
       L"接到任务后有提示音    自定义提示音  x",
       14,
       5,
       {{L"接到任务后有提示音", 0}, {L"自定义提示音", 22 * 7}, {L"x", 36 * 7}}},
      {"leading spaces are a gap, trailing gap draws nothing", L" a  b  ", 14, 5, {{L"a", 7}, {L"b", 4 * 7}}},
      {"odd width of 中: cells of half pixels, rounded", L"a  b", 13, 5, {{L"a", 0}, {L"b", 20}}},
      {"empty caption", L"", 14, 5, {}},
  };
  for (const RunsCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CellAlignedRuns(c.caption, Proportional(c.wide, c.narrow)), c.runs);
  }
}

// In 宋体 itself (a Chinese character 12 pixels at 9 points, everything else 6) the cells
// are the font's own widths: every word stays where the font's own layout puts it.
TEST(CaptionRuns, SongTiKeepsTheWindowsCaptionsAsTheyAre) {
  const TextWidth songTi = Proportional(12, 6);
  int withGaps = 0;
  for (const ControlSpec& spec : FormTable()) {
    if (!HasGap(spec.caption)) continue;
    ++withGaps;
    SCOPED_TRACE(::testing::Message() << "control " << Index(spec.id));
    const std::vector<CaptionRun> runs = CellAlignedRuns(spec.caption, songTi);
    ASSERT_GE(runs.size(), 2u);
    for (const CaptionRun& run : runs) {
      const auto start = static_cast<std::size_t>(run.text.data() - spec.caption.data());
      EXPECT_EQ(run.left, songTi(spec.caption.substr(0, start)));
    }
  }
  EXPECT_GE(withGaps, 4);
}

// The control's client area as it paints it.
class Printed {
 public:
  explicit Printed(HWND control) {
    RECT client;
    GetClientRect(control, &client);
    m_width = client.right;
    m_height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = m_width;
    info.bmiHeader.biHeight = -m_height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    m_dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_pixels = static_cast<const std::uint32_t*>(bits);
    m_old = SelectObject(m_dc, m_bitmap);
    SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(m_dc), PRF_CLIENT);
    GdiFlush();
  }
  ~Printed() {
    SelectObject(m_dc, m_old);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
  }
  Printed(const Printed&) = delete;
  Printed& operator=(const Printed&) = delete;

  // Whether any pixel in the columns [from, to) differs from the bottom right corner's.
  [[nodiscard]] bool InkIn(int from, int to) const {
    const std::uint32_t background = m_pixels[m_width * m_height - 1] & 0xFFFFFFu;
    for (int x = std::max(from, 0); x < std::min(to, m_width); ++x) {
      for (int y = 0; y < m_height; ++y) {
        if ((m_pixels[y * m_width + x] & 0xFFFFFFu) != background) return true;
      }
    }
    return false;
  }

 private:
  int m_width = 0;
  int m_height = 0;
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_old = nullptr;
  const std::uint32_t* m_pixels = nullptr;
};

// The window's labels and check boxes with gaps: their text stays the whole caption, and
// they draw each word at its cell in their own font: nothing in the gaps, ink where each
// word begins.
TEST(CaptionRuns, WindowDrawsTheWordsOfCaptionsWithGapsInTheirCells) {
  WindowFixture fixture;
  int checked = 0;
  for (const ControlSpec& spec : FormTable()) {
    if (!HasGap(spec.caption) || (spec.kind != ControlKind::Label && spec.kind != ControlKind::CheckBox)) continue;
    SCOPED_TRACE(::testing::Message() << "control " << Index(spec.id));
    HWND control = fixture.Control(spec.id);
    wchar_t text[256] = {};
    GetWindowTextW(control, text, 256);
    EXPECT_EQ(std::wstring_view(text), spec.caption);

    HDC dc = GetDC(control);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    const auto width = [dc](std::wstring_view s) {
      SIZE size{};
      GetTextExtentPoint32W(dc, s.data(), static_cast<int>(s.size()), &size);
      return static_cast<int>(size.cx);
    };
    const std::vector<CaptionRun> runs = CellAlignedRuns(dc, spec.caption);
    // A check box's text begins half a "0" right of its 13-pixel box (at 96 DPI).
    const int dpi = static_cast<int>(GetDpiForWindow(control));
    const int origin = spec.kind == ControlKind::CheckBox ? 12 * dpi / 96 + 1 + width(L"0") / 2 : 0;
    std::vector<int> ends;
    std::vector<int> firstCharacters;
    for (const CaptionRun& run : runs) {
      ends.push_back(run.left + width(run.text));
      firstCharacters.push_back(run.left + width(run.text.substr(0, 1)));
    }
    SelectObject(dc, old);
    ReleaseDC(control, dc);

    const Printed printed(control);
    ASSERT_GE(runs.size(), 2u);
    for (std::size_t i = 0; i < runs.size(); ++i) {
      // Each word begins at its left edge and ends at its width: nothing after it up to the
      // next word, or to the control's edge after the last.
      EXPECT_TRUE(printed.InkIn(origin + runs[i].left, origin + firstCharacters[i])) << "run " << i;
      const int next = i + 1 < runs.size() ? origin + runs[i + 1].left - 1 : std::numeric_limits<int>::max();
      EXPECT_FALSE(printed.InkIn(origin + ends[i] + 1, next)) << "after run " << i;
    }
    ++checked;
  }
  EXPECT_GE(checked, 4);
}

}  // namespace
}  // namespace velkor::win::testing
