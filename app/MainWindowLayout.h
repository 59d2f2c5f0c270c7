// SPDX-License-Identifier: MIT
#pragma once

namespace velkor::app {

struct MainWindowForm;

// Moves and resizes the tab control, the page panels, the frames, the logs, the web
// view and its buttons for a client area of width × height. Each step reads the
// geometry as the steps before it left it, so the order is part of the result: the
// options frame is sized from the blacklist frame's top before that frame moves, and
// so comes out 11 px shorter on the very first pass than on every later one.
// Controls no step names keep their places.
void ApplyMainWindowLayout(const MainWindowForm& form, int width, int height);

}  // namespace velkor::app
