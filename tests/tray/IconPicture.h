// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

namespace velkor::tray::testing {

// Which of the program's pictures an icon shows, told by its colour: "normal" (the blue
// badge), "red", "yellow", "none" for a null icon, "other" for anything else. Checks what
// the user would see, not which object was passed around.
[[nodiscard]] QString PictureOf(const QIcon& icon);
[[nodiscard]] QStringList PicturesOf(const QList<QIcon>& icons);

// The bytes of the .ico file the program carries for its own icon (tray/BuiltInIcons).
[[nodiscard]] QByteArray NormalIconFile();

}  // namespace velkor::tray::testing
