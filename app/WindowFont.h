// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace velkor::app {

// The font of the main window, chosen among the font families installed.
[[nodiscard]] QFont WindowFont(const QStringList& installedFamilies = QFontDatabase::families());

}  // namespace velkor::app
