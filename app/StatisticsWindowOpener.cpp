// SPDX-License-Identifier: MIT
#include "StatisticsWindowOpener.h"

#include "MainWindow.h"

namespace velkor::app {

StatisticsWindowOpener::StatisticsWindowOpener(MainWindow& mainWindow, StatisticsWindow::SnapshotProvider provider)
    : m_mainWindow(mainWindow), m_provider(std::move(provider)) {
  connect(&m_mainWindow, &MainWindow::statisticsRequested, this, &StatisticsWindowOpener::Open);
}

StatisticsWindowOpener::~StatisticsWindowOpener() { delete m_window; }

void StatisticsWindowOpener::Open() {
  if (m_window == nullptr) m_window = new StatisticsWindow(m_provider, &m_mainWindow);
  // A window the user minimised comes back at its size.
  m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
  m_window->show();
  m_window->raise();
  m_window->activateWindow();
}

}  // namespace velkor::app
