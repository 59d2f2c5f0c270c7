// SPDX-License-Identifier: MIT
#include "WindowPlacement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace velkor::app {

QRect FrameBeside(const QRect& mainFrame, QSize wanted, const QRect& available) {
  // Cutting the wanted size to the available area first keeps the clamp bounds below in order,
  // because the upper bound is never under the lower one.
  const QSize size = wanted.boundedTo(available.size());
  // QRect::right() is left() + width() - 1, so the +1 gives the first column past the main frame.
  // For example, a frame at x 100 of width 400 has right() 499, so the window starts at 500.
  const int right = mainFrame.right() + 1;
  const int left = mainFrame.left() - size.width();
  int x = 0;
  // With 300 wanted and an available right() of 1919, 500 + 300 = 800 <= 1920, so the window goes
  // to the right.
  if (right + size.width() <= available.right() + 1) {
    x = right;
  } else if (left >= available.left()) {
    x = left;
  } else {
    const int roomRight = available.right() - mainFrame.right();
    const int roomLeft = mainFrame.left() - available.left();
    // When both sides have equal room, the right side is chosen.
    x = roomRight >= roomLeft ? right : left;
  }
  x = std::clamp(x, available.left(), available.right() + 1 - size.width());
  const int y = std::clamp(mainFrame.top(), available.top(), available.bottom() + 1 - size.height());
  return {QPoint(x, y), size};
}

void PlaceBeside(QWidget& window, const QWidget& main, QSize clientSize) {
  QScreen* screen = main.screen();
  if (screen == nullptr) return;
  const QRect mainFrame = main.frameGeometry();
  const QRect mainClient = main.geometry();
  // The decoration thickness on each side is the difference between main's frame and its client
  // rectangle.
  const QMargins frame(mainClient.left() - mainFrame.left(), mainClient.top() - mainFrame.top(),
                       mainFrame.right() - mainClient.right(), mainFrame.bottom() - mainClient.bottom());
  const QSize frameExtra(frame.left() + frame.right(), frame.top() + frame.bottom());
  const QRect placed = FrameBeside(mainFrame, clientSize + frameExtra, screen->availableGeometry());
  window.setScreen(screen);
  // For a window, move() places the frame and resize() sizes the inside.
  window.resize(placed.size() - frameExtra);
  window.move(placed.topLeft());
}

}  // namespace velkor::app
