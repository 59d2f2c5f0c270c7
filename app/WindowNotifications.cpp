// SPDX-License-Identifier: MIT
#include "WindowNotifications.h"

#include <chrono>
#include <string>

#include "MainWindow.h"
#include "NotifySettingsDialog.h"
#include "engine/NotifyingEvents.h"
#include "notify/Channels.h"

namespace velkor::app {

WindowNotifications::WindowNotifications(MainWindow& window, engine::NotifyingEvents& notifying,
                                         std::filesystem::path settingsFile, settings::PasswordStore& secrets,
                                         notify::ChannelOptions channelOptions)
    : m_window(window),
      m_notifying(notifying),
      m_file(std::move(settingsFile)),
      m_secrets(secrets),
      m_channelOptions(std::move(channelOptions)) {
  connect(&window, &MainWindow::notifySettingsRequested, this, &WindowNotifications::OpenDialog);
  const notify::NotifySettings settings = notify::LoadNotifySettings(m_file, m_secrets);
  // A file edited by hand may hold what the dialog would refuse; the channels still try.
  if (const std::optional<std::string> problem = notify::CheckNotifySettings(settings)) {
    ShowFailure(QStringLiteral("通知设置有误：") + QString::fromStdString(*problem));
  }
  Use(settings);
}

WindowNotifications::~WindowNotifications() {
  m_notifying.Replace(nullptr, engine::NotifyingEvents::kDefaultUnreachableAfter);
}

void WindowNotifications::OpenDialog() {
  if (m_dialog) {
    m_dialog->raise();
    m_dialog->activateWindow();
    return;
  }
  auto* dialog = new NotifySettingsDialog(m_file, m_secrets, m_channelOptions, &m_window);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &NotifySettingsDialog::saved, this, &WindowNotifications::Use);
  m_dialog = dialog;
  // Beside the window, not over it: Stop and the logs stay at hand while it is open.
  dialog->setWindowModality(Qt::NonModal);
  dialog->show();
}

void WindowNotifications::Use(const notify::NotifySettings& settings) {
  // Called on a channel's thread: queued, never waited for, so the notifier's end cannot
  // wait on the main thread. Queued calls die with this object.
  auto report = [this](const std::string& line) {
    QMetaObject::invokeMethod(
        this, [this, text = QString::fromStdString(line)] { ShowFailure(text); }, Qt::QueuedConnection);
  };
  m_notifying.Replace(notify::MakeNotifier(settings, std::move(report), m_channelOptions),
                      std::chrono::minutes(settings.unreachableMinutes));
}

void WindowNotifications::ShowFailure(const QString& line) { m_window.AppendNotice(line + QStringLiteral("\r\n")); }

}  // namespace velkor::app
