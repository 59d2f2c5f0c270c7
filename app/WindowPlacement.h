// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace velkor::app {

// Where a window of the program's own opens next to the main window: the frame (decorations
// included) of `wanted` size, cut to the screen's available area, beside the main window's
// frame on the side with room for it (right first), top edges aligned. Where neither side
// has the room, it goes to the side with more and is pushed back onto the screen, covering
// as little of the main window as it can. The result always lies inside `available`.
[[nodiscard]] QRect FrameBeside(const QRect& mainFrame, QSize wanted, const QRect& available);

// Moves and sizes `window` (not shown yet, or hidden) beside `main` on main's screen, at
// `clientSize` unless the screen is smaller. Its frame is taken to be as thick as main's.
void PlaceBeside(QWidget& window, const QWidget& main, QSize clientSize);

}  // namespace velkor::app
