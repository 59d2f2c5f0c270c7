// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include "statisticswindow/StatisticsWindowFactory.h"

namespace velkor::statisticswindow {

// The statistics window with its Qt Charts plot, handed to the program as a plugin.
class StatisticsWindowPlugin final : public QObject, public StatisticsWindowFactory {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID VELKOR_STATISTICS_WINDOW_FACTORY_IID)
  Q_INTERFACES(velkor::statisticswindow::StatisticsWindowFactory)

 public:
  [[nodiscard]] QWidget* CreateWindow(SnapshotProvider provider, QWidget* parent) override;
};

}  // namespace velkor::statisticswindow
