// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QIcon>

namespace velkor::tray {

// One image of an .ico file made into an icon, with the width and height its directory
// entry gives (the raw bytes: 0 stands for 256 in the .ico format).
struct IcoIcon {
  QIcon icon;  // null when the image cannot be made
  int width = 0;
  int height = 0;
};

// Makes an icon from image `index` of the .ico file held in `bytes`. The directory entry
// is read at 6 + 16 × index whatever the header's image count says; every byte range is
// clamped to the data, so a damaged or cut file gives a null icon, never a read past the
// end. The image may be PNG data or a DIB with its AND mask, as in .ico files.
[[nodiscard]] IcoIcon LoadIconFromIcoBytes(const QByteArray& bytes, int index);

// The bytes [start, start + length) of `bytes`, cut at the end. Empty for empty data, a
// start outside the data or a length of 0 or less.
[[nodiscard]] QByteArray ClampedBytes(const QByteArray& bytes, qint64 start, qint64 length);

}  // namespace velkor::tray
