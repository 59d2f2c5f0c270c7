// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <filesystem>
#include <string>

#include "NetworkSettingsDialog.h"
#include "engine/LiveProxy.h"
#include "settings/PasswordStore.h"

namespace velkor::app {

class MainWindow;

// The menu command 工具 → "网络设置..." (after "通知设置...") and its dialog: a saved proxy
// counts from the next request of the engine and the notifications.
class NetworkSettings final : public QObject {
  Q_OBJECT

 public:
  // platformUrl: the platform's address, for showing which proxy the environment gives it.
  NetworkSettings(MainWindow& window, engine::LiveProxy& proxy, std::filesystem::path settingsFile,
                  settings::PasswordStore& secrets, std::string platformUrl);

  // Opens the dialog beside the window (or raises the one already open).
  void OpenDialog();
  // The dialog while it is open; null otherwise.
  [[nodiscard]] NetworkSettingsDialog* dialog() const { return m_dialog; }

 private:
  MainWindow& m_window;
  engine::LiveProxy& m_proxy;
  std::filesystem::path m_file;
  settings::PasswordStore& m_secrets;
  std::string m_platformUrl;
  QPointer<NetworkSettingsDialog> m_dialog;
};

}  // namespace velkor::app
