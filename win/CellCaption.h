// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <vector>

#include "CaptionRuns.h"

namespace velkor::win {

// The runs of a caption measured with a device context's current font.
[[nodiscard]] std::vector<CaptionRun> CellAlignedRuns(HDC dc, std::wstring_view caption);

// Draws the caption of a label (Static) or check box (Button) with CellAlignedRuns in its
// own font instead of the control's single text; its window text stays the whole caption.
// Only captions with gaps need it.
void DrawCaptionInCells(HWND labelOrCheckBox);

}  // namespace velkor::win
