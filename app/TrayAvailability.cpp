// SPDX-License-Identifier: MIT
#include "TrayAvailability.h"

#include "MainWindow.h"
#include "tray/TrayIcon.h"

namespace velkor::app {

bool ReportTrayAvailability(const tray::TrayIcon& trayIcon, MainWindow& window) {
  // The balloon-failure report is connected before the availability check, so it is made whether
  // or not the tray is there. It ends with the window.
  QObject::connect(&trayIcon, &tray::TrayIcon::balloonFailed, &window, [&window](const QString& reason) {
    window.AppendNotice(QStringLiteral("托盘气泡提示未能显示：") + reason + QStringLiteral("\r\n"));
  });
  if (trayIcon.isTrayAvailable()) return true;
  window.AppendNotice(QStringLiteral("系统托盘不可用，本程序不显示托盘图标；窗口请从任务栏或窗口列表找回。\r\n"));
  return false;
}

}  // namespace velkor::app
