// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QList>

namespace velkor::tray {

// The .ico files the program carries, each with images of 128, 64, 48, 32 and 16 pixels at
// 32 bits per pixel; image 0 is the 128-pixel one.

// The program's own icon: the window's icon and the tray's resting icon.
[[nodiscard]] QIcon NormalIcon();

// The two icons a won task flashes in the tray: the red check mark first, then the yellow.
[[nodiscard]] QList<QByteArray> FlashIcons();

}  // namespace velkor::tray
