// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QSystemTrayIcon>

#include "tray/TraySurface.h"

class QMenu;

namespace velkor::tray::testing {

// What the tray showed, kept apart from the surface so it can be read after the tray
// (which owns the surface) is gone.
struct TrayRecord {
  struct Balloon {
    QString title;
    QString text;
    QSystemTrayIcon::MessageIcon icon = QSystemTrayIcon::NoIcon;
    int timeoutHintMs = 0;
  };

  QList<QIcon> icons;  // every icon set, in order
  QString toolTip;
  QMenu* menu = nullptr;
  bool visible = false;
  QList<Balloon> balloons;
  int balloonHides = 0;
  bool balloonShown = false;
  bool available = true;  // whether the desktop has a notification area
};

class RecordingTraySurface final : public TraySurface {
  Q_OBJECT

 public:
  explicit RecordingTraySurface(TrayRecord* record) : m_record(record) {}

  void setIcon(const QIcon& icon) override;
  void setToolTip(const QString& tip) override;
  void setContextMenu(QMenu* menu) override;
  void setVisible(bool visible) override;
  void showBalloon(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon,
                   int timeoutHintMs) override;
  void hideBalloon() override;
  bool isAvailable() const override { return m_record->available; }

  // A click on the icon, as the desktop would report it.
  void click(QSystemTrayIcon::ActivationReason reason) { emit activated(reason); }

 signals:
  void iconSet();

 private:
  TrayRecord* m_record;
};

}  // namespace velkor::tray::testing
