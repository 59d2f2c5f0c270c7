// SPDX-License-Identifier: MIT
#include "IconArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace velkor::assets {
namespace {

// Every picture is designed on a 128-unit square.
constexpr qreal kDesignSize = 128.0;

// On the 128-unit grid the badge spans 8 to 120, and its 4-unit pen straddles that edge, so the
// outline reaches 6 to 122 and stays inside the image.
void DrawBadge(QPainter& painter) {
  QLinearGradient fill(QPointF(0, 8), QPointF(0, 120));
  fill.setColorAt(0.0, QColor(0x3a, 0x8b, 0xf0));
  fill.setColorAt(1.0, QColor(0x14, 0x45, 0x9a));
  painter.setPen(QPen(QColor(0x0c, 0x2c, 0x66), 4));
  painter.setBrush(fill);
  painter.drawRoundedRect(QRectF(8, 8, 112, 112), 26, 26);

  QPainterPath v;
  v.moveTo(33, 34);
  v.lineTo(64, 96);
  v.lineTo(95, 34);
  painter.setBrush(Qt::NoBrush);
  // A soft shadow first, so the letter reads on light and dark panels alike.
  painter.setPen(QPen(QColor(0, 0, 0, 90), 20, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(v.translated(0, 4));
  // The shadow stroke is 20 units wide against the letter's 18 and shifted 4 down, so it shows 1
  // unit at the sides and more below.
  painter.setPen(QPen(Qt::white, 18, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(v);
}

void DrawCheck(QPainter& painter, const QColor& body, const QColor& rim) {
  QPainterPath check;
  check.moveTo(22, 66);
  check.lineTo(52, 98);
  check.lineTo(106, 32);
  painter.setBrush(Qt::NoBrush);
  // The 30-unit rim is drawn first and the 20-unit body on top, leaving a 5-unit rim on each side
  // of the check.
  painter.setPen(QPen(rim, 30, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(check);
  painter.setPen(QPen(body, 20, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(check);
}

}  // namespace

QImage DrawIcon(IconPicture picture, int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  // A new QImage's pixels are not initialised, so it is cleared to transparent before anything is
  // painted.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Scaling maps the design grid onto the pixels: at size 16 the factor is 0.125, so the 18-unit
  // letter stroke is 2.25 px wide.
  painter.scale(size / kDesignSize, size / kDesignSize);
  switch (picture) {
    case IconPicture::Normal:
      DrawBadge(painter);
      break;
    case IconPicture::RedCheck:
      DrawCheck(painter, QColor(0xe5, 0x23, 0x1b), QColor(0x6e, 0x08, 0x05));
      break;
    case IconPicture::YellowCheck:
      DrawCheck(painter, QColor(0xff, 0xd2, 0x1f), QColor(0x7a, 0x5c, 0x00));
      break;
  }
  // Painting is ended explicitly so the image is finished before it is returned, rather than by
  // the painter's destructor.
  painter.end();
  return image;
}

}  // namespace velkor::assets
