// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

class QMenu;

namespace velkor::tray {

// What the tray icon shows and hears, apart from its logic: the desktop's notification
// area in the program, a recording stand-in in tests (the offscreen platform has no tray).
class TraySurface : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~TraySurface() override = default;

  virtual void setIcon(const QIcon& icon) = 0;
  virtual void setToolTip(const QString& tip) = 0;
  virtual void setContextMenu(QMenu* menu) = 0;
  virtual void setVisible(bool visible) = 0;
  // timeoutHintMs: how long the desktop should show it; the desktop may choose otherwise.
  virtual void showBalloon(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon,
                           int timeoutHintMs) = 0;
  virtual void hideBalloon() = 0;
  // Whether the desktop has a notification area to show the icon in now.
  [[nodiscard]] virtual bool isAvailable() const = 0;

 signals:
  // A click on the icon, as QSystemTrayIcon reports it.
  void activated(QSystemTrayIcon::ActivationReason reason);
  // A balloon could not be shown, for the reason given (Chinese); told once a spell.
  void balloonFailed(const QString& reason);
};

}  // namespace velkor::tray
