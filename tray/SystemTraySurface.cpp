// SPDX-License-Identifier: MIT
#include "SystemTraySurface.h"

#include <QApplication>
#include <QWidget>

namespace velkor::tray {

SystemTraySurface::SystemTraySurface(QObject* parent) : TraySurface(parent), m_tray(this) {
  connect(&m_tray, &QSystemTrayIcon::activated, this, &TraySurface::activated);
}

void SystemTraySurface::setIcon(const QIcon& icon) { m_tray.setIcon(icon); }

void SystemTraySurface::setToolTip(const QString& tip) { m_tray.setToolTip(tip); }

void SystemTraySurface::setContextMenu(QMenu* menu) { m_tray.setContextMenu(menu); }

void SystemTraySurface::setVisible(bool visible) { m_tray.setVisible(visible); }

void SystemTraySurface::showBalloon(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon,
                                    int timeoutHintMs) {
  m_tray.showMessage(title, text, icon, timeoutHintMs);
}

bool SystemTraySurface::isAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

// Qt has no call that withdraws a message. The balloon was shown with its display time as
// the timeout, so both Qt back ends take it away at this moment by themselves: the D-Bus
// notification expires at the server, Qt's own XEmbed balloon closes on its timer. When Qt
// draws the balloon, an empty message also removes it at once; on the D-Bus path the same
// call would post an empty notification, so it is made only while Qt's balloon is up.
void SystemTraySurface::hideBalloon() {
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (const QWidget* window : windows) {
    if (window->inherits("QBalloonTip") && window->isVisible()) {
      m_tray.showMessage(QString(), QString(), QSystemTrayIcon::NoIcon, 0);
      return;
    }
  }
}

}  // namespace velkor::tray
