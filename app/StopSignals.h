// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace velkor::app {

// SIGTERM (a logout, systemctl stop), SIGINT (Ctrl-C in the terminal that started the
// window) and SIGHUP (that terminal closed) end the program as closing the window does: the
// work stops, the history is saved, the program exits 0. The handler only writes a byte to
// a socket pair; the main thread reads it and says stopRequested(). One object per process.
class StopSignals : public QObject {
  Q_OBJECT

 public:
  StopSignals();
  ~StopSignals() override;  // the default actions come back
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // False when the socket pair or a handler could not be set up (then the signals keep
  // their default action).
  [[nodiscard]] bool installed() const { return m_installed; }

 signals:
  void stopRequested(int signal);

 private:
  void Read();

  bool m_installed = false;
  std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace velkor::app
