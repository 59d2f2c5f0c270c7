// SPDX-License-Identifier: MIT
#include "IconPicture.h"

#include <QFile>
#include <QImage>
#include <QPixmap>

namespace velkor::tray::testing {

QString PictureOf(const QIcon& icon) {
  if (icon.isNull()) return QStringLiteral("none");
  // Every icon is judged on the same 32 by 32 rendering.
  const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
  qint64 red = 0, green = 0, blue = 0, count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      // Only nearly opaque pixels count, so transparent areas and soft edges do not water down the
      // average.
      if (qAlpha(pixel) < 200) continue;
      red += qRed(pixel);
      green += qGreen(pixel);
      blue += qBlue(pixel);
      ++count;
    }
  }
  // Fewer than 20 such pixels are too few to judge a colour.
  if (count < 20) return QStringLiteral("other");
  red /= count;
  green /= count;
  blue /= count;
  // The blue test comes first: an average of (40, 90, 200) is "normal" before the red or yellow
  // tests are ever reached.
  if (blue > red + 60) return QStringLiteral("normal");
  if (red > 150 && green < 100 && blue < 100) return QStringLiteral("red");
  if (red > 150 && green > 130 && blue < 110) return QStringLiteral("yellow");
  return QStringLiteral("other");
}

QStringList PicturesOf(const QList<QIcon>& icons) {
  QStringList names;
  for (const QIcon& icon : icons) names.append(PictureOf(icon));
  return names;
}

QByteArray NormalIconFile() {
  QFile file(QStringLiteral(":/velkor/tray/normal.ico"));
  // An unreadable resource gives an empty array.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace velkor::tray::testing
