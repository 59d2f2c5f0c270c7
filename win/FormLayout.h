// SPDX-License-Identifier: MIT
#pragma once

#include <array>

#include "FormTable.h"

namespace velkor::win {

// The places of all controls, in pixels at 96 DPI, as the size-change rules leave them.
using FormGeometry = std::array<Box, kControlCount>;

// The places the table gives before the first size change.
[[nodiscard]] FormGeometry DesignGeometry();

// Moves and resizes the tab control, the page panels, the frames, the logs, the web
// page's note and its buttons for a client area of width × height (at 96 DPI). Each step
// reads the geometry as the steps before it left it, so the order is part of the result:
// the options frame is sized from the blacklist frame's top before that frame moves, and
// so comes out 11 px shorter on the very first pass than on every later one. Controls no
// step names keep their places.
void ApplyMainWindowLayout(FormGeometry& geometry, int width, int height);

}  // namespace velkor::win
