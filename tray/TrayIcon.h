// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <chrono>
#include <memory>

#include "tray/TraySurface.h"

class QMenu;

namespace velkor::tray {

// The three icon slots of the tray: [0] the normal icon, [1] the first flash icon (red),
// [2] the second flash icon (yellow).
using TrayIcons = std::array<QIcon, 3>;

// The program's notification-area icon: its tip, its clicks and menu, the flashing that
// announces a won task and the balloon tips. Lives on the main thread and must be used
// only there; the window hands the engine's requests over to that thread.
class TrayIcon final : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kDefaultFlashPeriod{500};
  static constexpr int kWonTaskFlashes = 20;

  // The tip that names the program in the tray.
  [[nodiscard]] static QString ProgramTip();

  // Without a surface the desktop's tray (QSystemTrayIcon) is used.
  explicit TrayIcon(std::unique_ptr<TraySurface> surface = nullptr, QObject* parent = nullptr);
  ~TrayIcon() override;
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Shows the icon with `normalIcon` and `tip`. Without an icon (a null one) the program
  // runs with no tray icon; the flashing and balloons then have nothing to show on.
  void SetTrayIcon(const QIcon& normalIcon, const QString& tip);
  // Takes the icon out of the notification area, so no dead icon stays after exit.
  void RemoveTrayIcon();

  // Alternates slot 1 and slot 2 of `TrayIcons`, made from image 0 of the first two .ico
  // files, every `period`, for `flashes` flashes (two ticks each; 0 or less: until
  // stopped). A running flashing is stopped first. With fewer than two files nothing
  // flashes and the normal icon stays.
  void FlashTrayIcon(int flashes, const QList<QByteArray>& icoFiles,
                     std::chrono::milliseconds period = kDefaultFlashPeriod);
  // Ends a flashing and puts the normal icon back. The phase is kept, so a flashing that
  // is cut short and started again goes on with the other colour.
  void StopTrayFlash();
  // The flashing of a won task: the two built-in `FlashIcons`, red first.
  void FlashForWonTask(int flashes = kWonTaskFlashes, std::chrono::milliseconds period = kDefaultFlashPeriod);

  // iconKind is the Windows balloon kind: 0 none, 1 information, 2 warning, 3 error.
  // With autoHide the balloon goes after displayMs; a new balloon restarts that time.
  void ShowTrayBalloon(const QString& title, const QString& text, int iconKind, int displayMs, bool autoHide);
  void HideTrayBalloon();

  [[nodiscard]] static QSystemTrayIcon::MessageIcon MessageIconForKind(int iconKind);

  // The menu "托盘菜单" that a right click on the icon opens.
  [[nodiscard]] QMenu* menu() const { return m_menu.get(); }

  [[nodiscard]] bool isShown() const { return m_shown; }
  // Whether the desktop has a notification area now (GNOME without an extension and some
  // tiling desktops have none). Without one the icon, its menu and its flashing are not
  // seen, so nothing may rely on the user finding the window through them.
  [[nodiscard]] bool isTrayAvailable() const { return m_surface->isAvailable(); }
  [[nodiscard]] const TrayIcons& trayIcons() const { return m_icons; }
  [[nodiscard]] bool isFlashing() const { return m_flashTimer.isActive(); }
  [[nodiscard]] int phase() const { return m_phase; }
  [[nodiscard]] qint64 ticksDone() const { return m_ticksDone; }
  [[nodiscard]] qint64 totalTicks() const { return m_totalTicks; }
  [[nodiscard]] bool isBalloonHidePending() const { return m_balloonTimer.isActive(); }

 signals:
  // Left click: the main window to its normal state, visible.
  void restoreRequested();
  // Middle click: the main window minimised.
  void minimiseRequested();
  // "退出程序" chosen in the tray menu.
  void quitRequested();
  // The desktop did not show a balloon, for the reason given (Chinese); told once a spell.
  void balloonFailed(const QString& reason);

 private:
  void onActivated(QSystemTrayIcon::ActivationReason reason);
  void onFlashTick();

  std::unique_ptr<TraySurface> m_surface;
  std::unique_ptr<QMenu> m_menu;
  TrayIcons m_icons;
  bool m_shown = false;

  QTimer m_flashTimer;
  qint64 m_totalTicks = 0;  // 64 bits: twice any int flash count fits
  qint64 m_ticksDone = 0;
  int m_phase = 0;

  QTimer m_balloonTimer;
};

}  // namespace velkor::tray
