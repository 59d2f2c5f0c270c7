// SPDX-License-Identifier: MIT
#pragma once

#include "TrayPort.h"

namespace velkor::tray {
class TrayIcon;
}

namespace velkor::app {

// The window's tray requests on the program's tray icon.
class TrayIconPort final : public TrayPort {
 public:
  explicit TrayIconPort(tray::TrayIcon& icon) : m_icon(icon) {}

  void Flash(int flashes) override;
  void ShowBalloon(const QString& title, const QString& text, int iconKind, int displayMs, bool autoHide) override;
  void Remove() override;

 private:
  tray::TrayIcon& m_icon;
};

}  // namespace velkor::app
