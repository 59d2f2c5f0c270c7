// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <filesystem>
#include <thread>

#include "notify/Channel.h"
#include "notify/NotifySettings.h"
#include "settings/PasswordStore.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace velkor::app {

// "通知设置...": the section "通知" of the settings file in a small dialog. "保存" checks
// and writes it (the secrets into the secret store when one takes them); "发送测试通知"
// sends the test through the channels as they stand in the fields, on a thread of its own,
// and reports the outcome in the dialog. Problems show in the dialog's status line.
class NotifySettingsDialog : public QDialog {
  Q_OBJECT

 public:
  NotifySettingsDialog(std::filesystem::path settingsFile, settings::PasswordStore& secrets,
                       notify::ChannelOptions channelOptions = {}, QWidget* parent = nullptr);
  // Abandons a test send still under way (promptly: the channels abort on request).
  ~NotifySettingsDialog() override;

  // The settings as the fields hold them (UTF-8).
  [[nodiscard]] notify::NotifySettings FieldSettings() const;
  void ShowSettings(const notify::NotifySettings& settings);

 signals:
  // The settings were written; the notifier should follow them.
  void saved(const velkor::notify::NotifySettings& settings);
  // A test send ended (ok, and the message shown).
  void testFinished(bool ok, const QString& message);

 private:
  void Save();
  void SendTest();
  void TestDone(bool ok, const QString& message);
  void ShowStatus(const QString& text, bool problem);

  std::filesystem::path m_file;
  settings::PasswordStore& m_secrets;
  notify::ChannelOptions m_channelOptions;
  QLineEdit* m_webhook;
  QLineEdit* m_webhookHeader;
  QLineEdit* m_mailServer;
  QLineEdit* m_mailUser;
  QLineEdit* m_mailPassword;
  QLineEdit* m_mailRecipients;
  QCheckBox* m_desktop;
  QSpinBox* m_unreachableMinutes;
  QPushButton* m_testButton;
  QLabel* m_status;
  std::jthread m_testThread;
};

}  // namespace velkor::app
