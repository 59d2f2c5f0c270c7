// SPDX-License-Identifier: MIT
#include "TrayIcon.h"

#include <QAction>
#include <QMenu>
#include <QThread>

#include "BuiltInIcons.h"
#include "IcoLoader.h"
#include "SystemTraySurface.h"

namespace velkor::tray {
namespace {

// A balloon that hides on its own schedule gets the desktop's usual time, Qt's default.
constexpr int kDesktopBalloonMs = 10000;

}  // namespace

QString TrayIcon::ProgramTip() { return QStringLiteral("Velkor维柯网平台抢任务系统V3.0"); }

TrayIcon::TrayIcon(std::unique_ptr<TraySurface> surface, QObject* parent)
    : QObject(parent),
      m_surface(surface ? std::move(surface) : std::make_unique<SystemTraySurface>()),
      m_menu(std::make_unique<QMenu>(QStringLiteral("托盘菜单"))) {
  QAction* quit = m_menu->addAction(QStringLiteral("退出程序"));
  connect(quit, &QAction::triggered, this, &TrayIcon::quitRequested);
  connect(m_surface.get(), &TraySurface::activated, this, &TrayIcon::onActivated);
  connect(m_surface.get(), &TraySurface::balloonFailed, this, &TrayIcon::balloonFailed);

  m_flashTimer.setSingleShot(false);
  connect(&m_flashTimer, &QTimer::timeout, this, &TrayIcon::onFlashTick);
  m_balloonTimer.setSingleShot(true);
  connect(&m_balloonTimer, &QTimer::timeout, this, &TrayIcon::HideTrayBalloon);
}

TrayIcon::~TrayIcon() {
  RemoveTrayIcon();
  // The surface must let go of the menu before the menu goes.
  m_surface->setContextMenu(nullptr);
}

void TrayIcon::SetTrayIcon(const QIcon& normalIcon, const QString& tip) {
  Q_ASSERT(QThread::currentThread() == thread());
  if (normalIcon.isNull()) return;
  m_icons[0] = normalIcon;
  m_surface->setIcon(normalIcon);
  m_surface->setToolTip(tip);
  // Qt pops the menu up at the pointer on a right click and closes it on a click elsewhere.
  m_surface->setContextMenu(m_menu.get());
  m_surface->setVisible(true);
  m_shown = true;
}

void TrayIcon::RemoveTrayIcon() {
  if (!m_shown) return;
  m_surface->setVisible(false);
  m_shown = false;
}

void TrayIcon::FlashTrayIcon(int flashes, const QList<QByteArray>& icoFiles, std::chrono::milliseconds period) {
  Q_ASSERT(QThread::currentThread() == thread());
  StopTrayFlash();
  m_totalTicks = 2 * qint64{flashes};
  if (icoFiles.size() < 2) return;
  // A damaged file leaves its slot without an icon; its ticks then show none.
  m_icons[1] = LoadIconFromIcoBytes(icoFiles[0], 0).icon;
  m_icons[2] = LoadIconFromIcoBytes(icoFiles[1], 0).icon;
  m_flashTimer.start(period);
}

void TrayIcon::onFlashTick() {
  m_phase ^= 1;
  m_surface->setIcon(m_phase == 1 ? m_icons[1] : m_icons[2]);
  if (m_totalTicks > 0) {
    ++m_ticksDone;
    if (m_ticksDone >= m_totalTicks) {
      StopTrayFlash();
      // Only a flashing that ran its course starts the next one on the first colour.
      m_phase = 0;
    }
  }
}

void TrayIcon::StopTrayFlash() {
  Q_ASSERT(QThread::currentThread() == thread());
  m_flashTimer.stop();
  m_surface->setIcon(m_icons[0]);
  m_ticksDone = 0;
  m_totalTicks = 0;
}

void TrayIcon::FlashForWonTask(int flashes, std::chrono::milliseconds period) {
  FlashTrayIcon(flashes, FlashIcons(), period);
}

QSystemTrayIcon::MessageIcon TrayIcon::MessageIconForKind(int iconKind) {
  switch (iconKind) {
    case 1:
      return QSystemTrayIcon::Information;
    case 2:
      return QSystemTrayIcon::Warning;
    case 3:
      return QSystemTrayIcon::Critical;
    default:
      return QSystemTrayIcon::NoIcon;
  }
}

void TrayIcon::ShowTrayBalloon(const QString& title, const QString& text, int iconKind, int displayMs, bool autoHide) {
  Q_ASSERT(QThread::currentThread() == thread());
  const int shownMs = displayMs > 0 ? displayMs : 0;
  m_surface->showBalloon(title, text, MessageIconForKind(iconKind), autoHide ? shownMs : kDesktopBalloonMs);
  if (autoHide) m_balloonTimer.start(shownMs);
}

void TrayIcon::HideTrayBalloon() {
  Q_ASSERT(QThread::currentThread() == thread());
  m_balloonTimer.stop();
  m_surface->hideBalloon();
}

void TrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      emit restoreRequested();
      break;
    case QSystemTrayIcon::MiddleClick:
      emit minimiseRequested();
      break;
    default:
      // The context menu is Qt's to show; a double click adds nothing to its Trigger.
      break;
  }
}

}  // namespace velkor::tray
