// SPDX-License-Identifier: MIT
#include "WindowFont.h"

namespace velkor::app {

QFont WindowFont(const QStringList& installedFamilies) {
  // The controls' fixed places were drawn for 宋体 at 9 points, whose Latin letters and
  // spaces are half as wide as a Chinese character. The monospaced faces of the CJK fonts
  // Linux desktops bring keep those widths; proportional faces come after them. (Where a
  // caption has gaps for fields, its words are placed in 宋体's cells whatever the font:
  // CellAlignedCaption.)
  static const QStringList kPreferred = {
      QStringLiteral("宋体"),                  QStringLiteral("SimSun"),
      QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("WenQuanYi Zen Hei Mono"),
      QStringLiteral("Noto Sans CJK SC"),      QStringLiteral("WenQuanYi Micro Hei"),
      QStringLiteral("WenQuanYi Zen Hei"),     QStringLiteral("WenQuanYi Micro Hei Mono")};
  QFont face;
  QStringList families;
  for (const QString& family : kPreferred) {
    if (installedFamilies.contains(family)) families << family;
  }
  if (!families.isEmpty()) face.setFamilies(families);
  face.setPointSize(9);
  return face;
}

}  // namespace velkor::app
