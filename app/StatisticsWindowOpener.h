// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "statisticswindow/StatisticsWindowFactory.h"

namespace velkor::app {

class MainWindow;

// The menu command "运行统计": the first use loads the statistics window's plugin (Qt
// Charts) and makes the live statistics window on the given snapshots; every use shows
// that one window and brings it to the front. The window belongs to the main window (it
// stays above it and ends with it) and goes when the opener goes, so that it never asks a
// gone engine for a snapshot.
class StatisticsWindowOpener : public QObject {
  Q_OBJECT

 public:
  using SnapshotProvider = statisticswindow::StatisticsWindowFactory::SnapshotProvider;

  // Where the program finds the plugin: beside itself, else where an install puts it.
  [[nodiscard]] static QString DefaultPluginPath();

  StatisticsWindowOpener(MainWindow& mainWindow, SnapshotProvider provider);
  ~StatisticsWindowOpener() override;
  StatisticsWindowOpener(const StatisticsWindowOpener&) = delete;
  StatisticsWindowOpener& operator=(const StatisticsWindowOpener&) = delete;

  // The plugin file; DefaultPluginPath() unless set before the first Open.
  void SetPluginPath(const QString& path) { m_pluginPath = path; }

  // Shows the window; without the plugin nothing opens, which is said once.
  void Open();

  // The window, once opened; null before.
  [[nodiscard]] QWidget* window() const { return m_window; }

 private:
  MainWindow& m_mainWindow;
  SnapshotProvider m_provider;
  QString m_pluginPath;
  bool m_loadTried = false;
  statisticswindow::StatisticsWindowFactory* m_factory = nullptr;  // owned by the plugin loader
  QPointer<QWidget> m_window;
};

}  // namespace velkor::app
