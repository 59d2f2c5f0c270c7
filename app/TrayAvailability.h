// SPDX-License-Identifier: MIT
#pragma once

namespace velkor::tray {
class TrayIcon;
}

namespace velkor::app {

class MainWindow;

// When the desktop has no notification area, says so in one notice line of the activity
// log, so that the user does not look for the icon, its menu or its flashing. From then on
// a balloon that the desktop would not show is told there too. Returns whether the tray is
// available.
bool ReportTrayAvailability(const tray::TrayIcon& trayIcon, MainWindow& window);

}  // namespace velkor::app
