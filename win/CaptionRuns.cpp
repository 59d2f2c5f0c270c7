// SPDX-License-Identifier: MIT
#include "CaptionRuns.h"

namespace velkor::win {
namespace {

// Two cells for Chinese characters and full-width forms, one for the rest; the second half
// of a surrogate pair adds nothing to its first.
int Cells(wchar_t c) {
  if (c >= 0xDC00 && c <= 0xDFFF) return 0;
  return c >= 0x2E80 ? 2 : 1;
}

bool GapAt(std::wstring_view caption, std::size_t i) {
  return caption[i] == L' ' && i + 1 < caption.size() && caption[i + 1] == L' ';
}

}  // namespace

bool HasGap(std::wstring_view caption) { return caption.find(L"  ") != std::wstring_view::npos; }

std::vector<CaptionRun> CellAlignedRuns(std::wstring_view caption, const TextWidth& width) {
  const int twoCells = width(L"中");
  std::vector<CaptionRun> runs;
  std::size_t i = 0;
  int cells = 0;
  while (i < caption.size()) {
    std::size_t gapEnd = i;
    while (gapEnd < caption.size() && caption[gapEnd] == L' ') ++gapEnd;
    if (gapEnd - i >= 2 || (i == 0 && gapEnd > 0)) {
      cells += static_cast<int>(gapEnd - i);
      i = gapEnd;
      continue;
    }
    std::size_t end = i;
    while (end < caption.size() && !GapAt(caption, end)) ++end;
    const std::wstring_view text = caption.substr(i, end - i);
    // cells × half of 中, rounded to the nearest pixel.
    runs.push_back({text, (cells * twoCells + 1) / 2});
    for (const wchar_t c : text) cells += Cells(c);
    i = end;
  }
  return runs;
}

}  // namespace velkor::win
