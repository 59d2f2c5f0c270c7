// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <functional>

#include "statistics/Snapshot.h"

class QWidget;

namespace velkor::statisticswindow {

// Makes the live window "运行统计". It draws its plot with Qt Charts (and Qt's OpenGL
// widgets behind it), so it lives in a plugin that the program loads when the user first
// opens the window.
class StatisticsWindowFactory {
 public:
  using SnapshotProvider = std::function<statistics::Snapshot()>;

  virtual ~StatisticsWindowFactory() = default;

  // A new, hidden statistics window on the given snapshots; a window of its own that ends
  // with parent.
  [[nodiscard]] virtual QWidget* CreateWindow(SnapshotProvider provider, QWidget* parent) = 0;
};

}  // namespace velkor::statisticswindow

#define VELKOR_STATISTICS_WINDOW_FACTORY_IID "org.velkor.TaskGrabber.StatisticsWindowFactory/1"
Q_DECLARE_INTERFACE(velkor::statisticswindow::StatisticsWindowFactory, VELKOR_STATISTICS_WINDOW_FACTORY_IID)
