// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <filesystem>

#include "settings/PasswordStore.h"
#include "settings/ProxyRule.h"

class QLabel;
class QLineEdit;

namespace velkor::app {

// "网络设置...": the proxy of the settings file (key 代理 of the section 高级) and its
// user's password. "保存" checks and writes them (the password into the secret store when
// one takes it); a refused value is said in the dialog's status line and nothing is written.
class NetworkSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  // environmentProxy: what the environment would choose for the platform, shown as the
  // fallback ("" when none).
  NetworkSettingsDialog(std::filesystem::path settingsFile, settings::PasswordStore& secrets,
                        const QString& environmentProxy, QWidget* parent = nullptr);

  // The setting as the fields hold it (UTF-8).
  [[nodiscard]] settings::ProxySetting FieldSetting() const;

 signals:
  // The setting was written; the requests should follow it from now on.
  void saved(const velkor::settings::ProxySetting& setting);

 private:
  void Save();

  std::filesystem::path m_file;
  settings::PasswordStore& m_secrets;
  QLineEdit* m_proxy;
  QLineEdit* m_password;
  QLabel* m_status;
};

}  // namespace velkor::app
