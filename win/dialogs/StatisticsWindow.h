// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "statistics/Snapshot.h"

namespace velkor::win {

// "运行统计": the same figures as the Linux window's, refreshed once a second while shown,
// and a GDI plot of the polls per second and the tasks won over the run. A top-level
// window of its own (the owner only ends it); opening it again raises the one open.
class StatisticsWindow {
 public:
  using SnapshotProvider = std::function<statistics::Snapshot()>;

  StatisticsWindow(HWND owner, SnapshotProvider provider);
  ~StatisticsWindow();
  StatisticsWindow(const StatisticsWindow&) = delete;
  StatisticsWindow& operator=(const StatisticsWindow&) = delete;

  void Open();  // shows (or raises) the window and refreshes it at once
  [[nodiscard]] HWND handle() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace velkor::win
