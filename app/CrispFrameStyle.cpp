// SPDX-License-Identifier: MIT
#include "CrispFrameStyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <cmath>

namespace velkor::app {
namespace {

bool IsWhole(double value) { return std::abs(value - std::round(value)) < 1e-6; }

}  // namespace

CrispFrameStyle::CrispFrameStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void CrispFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const {
  QProxyStyle::drawPrimitive(element, option, painter, widget);
  if (element != PE_Frame && element != PE_FrameLineEdit) return;
  const QTransform device = painter->deviceTransform();
  // Nothing is redrawn when the device transform rotates or shears, or when both scale factors are
  // whole numbers, because Fusion's lines then already land on whole pixels.
  if (device.type() > QTransform::TxScale || (IsWhole(device.m11()) && IsWhole(device.m22()))) return;
  if (option->rect.width() < 6 || option->rect.height() < 6) return;

  // The whole screen pixels the frame's rectangle covers, its outermost ones for the lines.
  constexpr double kSlack = 1e-6;
  // Example: at 1.5, a rectangle at x 5 with width 20 covers device pixels 7.5 to 37.5. That gives
  // left = ceil(7.5) = 8 and right = floor(37.5) − 1 = 36, the last whole pixel inside.
  const QRectF pixels = device.mapRect(QRectF(option->rect));
  const int left = static_cast<int>(std::ceil(pixels.left() - kSlack));
  const int top = static_cast<int>(std::ceil(pixels.top() - kSlack));
  const int right = static_cast<int>(std::floor(pixels.right() + kSlack)) - 1;
  const int bottom = static_cast<int>(std::floor(pixels.bottom() + kSlack)) - 1;
  // Fusion's rounded corners stay as Fusion draws them.
  const int corner = static_cast<int>(std::ceil(2 * device.m11()));
  if (right - left <= 2 * corner || bottom - top <= 2 * corner) return;

  // Fusion's own outline colours: the window's colour darkened, the highlight's with focus.
  const bool focused = element == PE_FrameLineEdit && (option->state & State_HasFocus);
  const QColor outline =
      focused ? option->palette.highlight().color().darker(125) : option->palette.window().color().darker(140);
  painter->save();
  // Undoing the device transform lets the integer coordinates above address screen pixels
  // directly, and the cosmetic width 0 keeps the pen one pixel wide.
  painter->setWorldTransform(device.inverted() * painter->worldTransform());  // screen pixels from here
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(QPen(outline, 0));
  painter->drawLine(left, top + corner, left, bottom - corner);
  painter->drawLine(right, top + corner, right, bottom - corner);
  painter->drawLine(left + corner, top, right - corner, top);
  painter->drawLine(left + corner, bottom, right - corner, bottom);
  painter->restore();
}

}  // namespace velkor::app
