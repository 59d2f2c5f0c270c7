// SPDX-License-Identifier: MIT
#include "SystemTraySurface.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QWidget>

#include "NotificationBalloon.h"

namespace velkor::tray {
namespace {

// The theme icon a notice shows for a balloon kind; the service draws it itself.
std::string NoticeIcon(QSystemTrayIcon::MessageIcon icon) {
  switch (icon) {
    case QSystemTrayIcon::Information:
      return "dialog-information";
    case QSystemTrayIcon::Warning:
      return "dialog-warning";
    case QSystemTrayIcon::Critical:
      return "dialog-error";
    default:
      return {};
  }
}

}  // namespace

bool SystemTraySurface::StatusNotifierTray() {
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || bus.interface() == nullptr) return false;
  return bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value();
}

SystemTraySurface::SystemTraySurface(QObject* parent) : TraySurface(parent), m_tray(this) {
  connect(&m_tray, &QSystemTrayIcon::activated, this, &TraySurface::activated);
  // Qt has made its choice of tray when the first tray icon was made (m_tray or an earlier
  // one); the watcher is asked right after, so both see the same session.
  if (StatusNotifierTray()) {
    m_notices = std::make_unique<NotificationBalloon>(notify::ChannelOptions{}, [this](const std::string& reason) {
      // On the balloon's thread: queued, never waited for. The thread ends before this
      // object does, and queued calls die with the object.
      QMetaObject::invokeMethod(
          this, [this, text = QString::fromStdString(reason)] { emit balloonFailed(text); }, Qt::QueuedConnection);
    });
  }
}

SystemTraySurface::~SystemTraySurface() = default;

void SystemTraySurface::setIcon(const QIcon& icon) { m_tray.setIcon(icon); }

void SystemTraySurface::setToolTip(const QString& tip) { m_tray.setToolTip(tip); }

void SystemTraySurface::setContextMenu(QMenu* menu) { m_tray.setContextMenu(menu); }

void SystemTraySurface::setVisible(bool visible) { m_tray.setVisible(visible); }

void SystemTraySurface::showBalloon(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon,
                                    int timeoutHintMs) {
  if (m_notices) {
    m_notices->Show(title.toStdString(), text.toStdString(), NoticeIcon(icon), timeoutHintMs);
    return;
  }
  m_tray.showMessage(title, text, icon, timeoutHintMs);
}

bool SystemTraySurface::isAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

// Qt has no call that withdraws a message. On the XEmbed tray the balloon was shown with its
// display time as the timeout, so Qt's own balloon closes on its timer at this moment; an
// empty message removes it at once. The notice of a StatusNotifierItem tray is closed at the
// notification service.
void SystemTraySurface::hideBalloon() {
  if (m_notices) {
    m_notices->Hide();
    return;
  }
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (const QWidget* window : windows) {
    if (window->inherits("QBalloonTip") && window->isVisible()) {
      m_tray.showMessage(QString(), QString(), QSystemTrayIcon::NoIcon, 0);
      return;
    }
  }
}

}  // namespace velkor::tray
