// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>

#include "StatisticsWindow.h"

namespace velkor::app {

class MainWindow;

// The menu command "运行统计": the first use makes the live statistics window on the
// given snapshots; every use shows that one window and brings it to the front. The window
// belongs to the main window (it stays above it and ends with it) and goes when the opener
// goes, so that it never asks a gone engine for a snapshot.
class StatisticsWindowOpener : public QObject {
  Q_OBJECT

 public:
  StatisticsWindowOpener(MainWindow& mainWindow, StatisticsWindow::SnapshotProvider provider);
  ~StatisticsWindowOpener() override;
  StatisticsWindowOpener(const StatisticsWindowOpener&) = delete;
  StatisticsWindowOpener& operator=(const StatisticsWindowOpener&) = delete;

  void Open();

  // The window, once opened; null before.
  [[nodiscard]] StatisticsWindow* window() const { return m_window; }

 private:
  MainWindow& m_mainWindow;
  StatisticsWindow::SnapshotProvider m_provider;
  QPointer<StatisticsWindow> m_window;
};

}  // namespace velkor::app
