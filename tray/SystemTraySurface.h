// SPDX-License-Identifier: MIT
#pragma once

#include <QSystemTrayIcon>

#include "tray/TraySurface.h"

namespace velkor::tray {

// The desktop's notification area through QSystemTrayIcon. Qt picks the StatusNotifierItem
// (D-Bus) tray or the XEmbed one and re-adds the icon itself when the panel restarts, so
// the program needs no handling of a re-created taskbar.
class SystemTraySurface final : public TraySurface {
  Q_OBJECT

 public:
  explicit SystemTraySurface(QObject* parent = nullptr);

  void setIcon(const QIcon& icon) override;
  void setToolTip(const QString& tip) override;
  void setContextMenu(QMenu* menu) override;
  void setVisible(bool visible) override;
  void showBalloon(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon,
                   int timeoutHintMs) override;
  void hideBalloon() override;
  bool isAvailable() const override;

 private:
  QSystemTrayIcon m_tray;
};

}  // namespace velkor::tray
