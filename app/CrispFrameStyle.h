// SPDX-License-Identifier: MIT
#pragma once

#include <QProxyStyle>

namespace velkor::app {

// Qt's Fusion style, with the frames of the edit boxes and lists kept whole at fractional
// scale factors. At 150 % a control at an odd position begins and ends half-way through a
// screen pixel; Fusion's one-pixel frame lines then fall on a pixel the control does not
// own, or under its inner area, and the left or bottom line is gone. Where the scale is
// fractional the outline is drawn again on the outermost whole pixels of the control.
class CrispFrameStyle : public QProxyStyle {
  Q_OBJECT

 public:
  CrispFrameStyle();

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace velkor::app
