// SPDX-License-Identifier: MIT
#pragma once

#include <QSystemTrayIcon>
#include <memory>

#include "tray/TraySurface.h"

namespace velkor::tray {

class NotificationBalloon;

// The desktop's notification area through QSystemTrayIcon. Qt picks the StatusNotifierItem
// (D-Bus) tray or the XEmbed one and re-adds the icon itself when the panel restarts, so
// the program needs no handling of a re-created taskbar.
//
// On a StatusNotifierItem tray Qt would show a balloon by turning the item to
// NeedsAttention with an information icon for the balloon's time, which hides the flashing
// that the balloon comes with. There the balloon is a notice of the desktop's notification
// service instead, and the item keeps its own icon; the XEmbed tray keeps Qt's balloon.
class SystemTraySurface final : public TraySurface {
  Q_OBJECT

 public:
  explicit SystemTraySurface(QObject* parent = nullptr);
  ~SystemTraySurface() override;

  void setIcon(const QIcon& icon) override;
  void setToolTip(const QString& tip) override;
  void setContextMenu(QMenu* menu) override;
  void setVisible(bool visible) override;
  void showBalloon(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon,
                   int timeoutHintMs) override;
  void hideBalloon() override;
  bool isAvailable() const override;

  // Whether the session has a StatusNotifierItem host (its watcher on the session bus), as
  // Qt asks when it makes its first tray icon: then the icon is such an item.
  [[nodiscard]] static bool StatusNotifierTray();

 private:
  QSystemTrayIcon m_tray;
  std::unique_ptr<NotificationBalloon> m_notices;  // null on an XEmbed tray
};

}  // namespace velkor::tray
