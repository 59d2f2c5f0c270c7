// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace velkor::win {

// A caption's words between its gaps (runs of two spaces or more), each with the left edge
// it is drawn at, in pixels from the start of the text.
struct CaptionRun {
  std::wstring_view text;
  int left = 0;
  bool operator==(const CaptionRun&) const = default;
};

// The width in pixels of a text drawn in the caption's font.
using TextWidth = std::function<int(std::wstring_view)>;

// Whether a caption has a gap a field may sit in.
[[nodiscard]] bool HasGap(std::wstring_view caption);

// The captions were laid out in 宋体, where a Chinese character takes two cells and every
// other character one cell of half its width: the fields set into a caption sit in gaps
// of spaces counted in those cells. Each word after a gap starts at the cell it starts at in
// 宋体 (a cell being half the width of 中 in the caption's font), whatever the font's own
// space width; within a word the font's own widths hold. A single space belongs to the
// words around it; leading spaces count as a gap.
[[nodiscard]] std::vector<CaptionRun> CellAlignedRuns(std::wstring_view caption, const TextWidth& width);

}  // namespace velkor::win
