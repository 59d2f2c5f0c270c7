// SPDX-License-Identifier: MIT
#include "StatisticsWindowPlugin.h"

#include "statisticswindow/StatisticsWindow.h"

namespace velkor::statisticswindow {

QWidget* StatisticsWindowPlugin::CreateWindow(SnapshotProvider provider, QWidget* parent) {
  // The provider is moved into the new window, not copied, and the window is built with the parent
  // the caller passed.
  return new StatisticsWindow(std::move(provider), parent);
}

}  // namespace velkor::statisticswindow
