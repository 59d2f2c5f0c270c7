// SPDX-License-Identifier: MIT
#include "BuiltInIcons.h"

#include <QFile>

namespace velkor::tray {
namespace {

QByteArray ReadResource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

constexpr auto kNormalIconPath = ":/velkor/tray/normal.ico";

}  // namespace

// QIcon takes every image of an .ico file, so each size the desktop asks for is drawn.
QIcon NormalIcon() { return QIcon(QString::fromLatin1(kNormalIconPath)); }

QList<QByteArray> FlashIcons() {
  return {ReadResource(QStringLiteral(":/velkor/tray/flash-red.ico")),
          ReadResource(QStringLiteral(":/velkor/tray/flash-yellow.ico"))};
}

}  // namespace velkor::tray
