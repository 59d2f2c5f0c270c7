// SPDX-License-Identifier: MIT
#include "StatisticsWindowOpener.h"

#include "MainWindow.h"
#include "PluginFiles.h"
#include "WindowPlacement.h"

namespace velkor::app {

QString StatisticsWindowOpener::DefaultPluginPath() {
  return PluginFilePath(QStringLiteral("velkor-statistics-window.so"));
}

StatisticsWindowOpener::StatisticsWindowOpener(MainWindow& mainWindow, SnapshotProvider provider)
    : m_mainWindow(mainWindow), m_provider(std::move(provider)), m_pluginPath(DefaultPluginPath()) {
  connect(&m_mainWindow, &MainWindow::statisticsRequested, this, &StatisticsWindowOpener::Open);
}

StatisticsWindowOpener::~StatisticsWindowOpener() { delete m_window; }

void StatisticsWindowOpener::Open() {
  if (m_window == nullptr) {
    if (!m_loadTried) {
      m_loadTried = true;
      const auto plugin = LoadPluginInterface<statisticswindow::StatisticsWindowFactory>(
          m_pluginPath, QStringLiteral("statistics window"));
      if (plugin.instance == nullptr) {
        qWarning("velkor-grabber: the statistics window cannot open: %s: %s", qPrintable(m_pluginPath),
                 qPrintable(plugin.error));
      }
      m_factory = plugin.instance;
    }
    if (m_factory == nullptr) return;
    m_window = m_factory->CreateWindow(m_provider, &m_mainWindow);
  }
  // Closed or never shown: it opens beside the main window, on its screen, all of it seen.
  if (!m_window->isVisible()) PlaceBeside(*m_window, m_mainWindow, m_window->size());
  // A window the user minimised comes back at its size.
  m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
  m_window->show();
  m_window->raise();
  m_window->activateWindow();
}

}  // namespace velkor::app
