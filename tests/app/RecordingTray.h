// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <QCoreApplication>
#include <QThread>

#include "app/TrayPort.h"

namespace velkor::app::testing {

// Records the tray requests in order, each marked with the thread it arrived on.
class RecordingTray final : public TrayPort {
 public:
  void Flash(int flashes) override { Record(QStringLiteral("flash %1").arg(flashes)); }
  void ShowBalloon(const QString& title, const QString& text, int iconKind, int displayMs, bool autoHide) override {
    Record(QStringLiteral("balloon %1|%2|%3|%4|%5").arg(title, text).arg(iconKind).arg(displayMs).arg(autoHide));
  }
  void Remove() override { Record(QStringLiteral("remove")); }

  QStringList calls;
  bool allOnMainThread = true;

 private:
  void Record(const QString& call) {
    calls << call;
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) allOnMainThread = false;
  }
};

}  // namespace velkor::app::testing
