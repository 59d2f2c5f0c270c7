// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>
#include <filesystem>
#include <memory>

#include "RecordingDialogs.h"
#include "app/MainWindow.h"
#include "app/WebViewHost.h"
#include "engine/LiveSettings.h"
#include "settings/PasswordStore.h"
#include "support/TempDir.h"

namespace velkor::app::testing {

// A main window on a fresh run directory, with recording dialogs and an in-memory
// password store. Reopen() is a restart of the program on the same directory.
class WindowFixture {
 public:
  explicit WindowFixture(bool keyringAvailable = true) : m_passwords(keyringAvailable) { Reopen(); }

  void Reopen() {
    m_window.reset();
    m_live = std::make_unique<engine::LiveSettings>();
    MainWindowConfig config{settingsFile(), QStringLiteral("http://127.0.0.1:9"), AboutLinks{}};
    m_window = std::make_unique<MainWindow>(std::move(config), *m_live, dialogs, m_passwords);
    m_window->form().webView->SetPluginPath(QStringLiteral(VELKOR_WEBVIEW_PLUGIN));
  }

  void Reopen(const AboutLinks& links) {
    m_window.reset();
    m_live = std::make_unique<engine::LiveSettings>();
    MainWindowConfig config{settingsFile(), QStringLiteral("http://127.0.0.1:9"), links};
    m_window = std::make_unique<MainWindow>(std::move(config), *m_live, dialogs, m_passwords);
    m_window->form().webView->SetPluginPath(QStringLiteral(VELKOR_WEBVIEW_PLUGIN));
  }

  [[nodiscard]] std::filesystem::path settingsFile() const { return m_dir.path() / "Configuration.dll"; }
  [[nodiscard]] const std::filesystem::path& runDirectory() const { return m_dir.path(); }
  [[nodiscard]] MainWindow& window() { return *m_window; }
  [[nodiscard]] engine::LiveSettings& live() { return *m_live; }
  [[nodiscard]] settings::MemoryPasswordStore& passwords() { return m_passwords; }

  // The control of that object name; null when there is none.
  template <class T>
  [[nodiscard]] T* Find(const QString& name) {
    return m_window->findChild<T*>(name);
  }

  RecordingDialogs dialogs;

 private:
  velkor::testing::TempDir m_dir;
  settings::MemoryPasswordStore m_passwords;
  std::unique_ptr<engine::LiveSettings> m_live;
  std::unique_ptr<MainWindow> m_window;
};

}  // namespace velkor::app::testing
