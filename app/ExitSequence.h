// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

class QWidget;

namespace velkor::engine {
class StartStop;
}

namespace velkor::app {

class TrayPort;

// The end of the program when the main window goes (close button or "退出程序"):
// the tray icon goes, the window hides, the work is asked to stop, and once the work
// thread has ended, finished() tells the program to leave with status 0. The main
// event loop keeps running meanwhile (a timer looks at the work thread), so a work
// thread waiting for one of its window writes can always finish.
class ExitSequence : public QObject {
  Q_OBJECT

 public:
  ExitSequence(QWidget& window, TrayPort& tray, engine::StartStop& work,
               std::chrono::milliseconds pollInterval = std::chrono::milliseconds(10));

  // Runs once; later calls do nothing.
  void Begin();
  [[nodiscard]] bool started() const { return m_started; }

 signals:
  void finished();

 private:
  // True once the work thread has ended and finished() has gone out.
  bool CheckWork();

  QWidget& m_window;
  TrayPort& m_tray;
  engine::StartStop& m_work;
  QTimer m_poll;
  bool m_started = false;
};

}  // namespace velkor::app
