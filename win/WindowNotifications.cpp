// SPDX-License-Identifier: MIT
#include "WindowNotifications.h"

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "MainWindow.h"
#include "WideText.h"
#include "engine/NotifyingEvents.h"
#include "notify/Channels.h"
#include "win/dialogs/NotifySettingsDialog.h"

namespace velkor::win {

WindowNotifications::WindowNotifications(MainWindow& window, engine::NotifyingEvents& notifying,
                                         std::filesystem::path settingsFile, settings::PasswordStore& secrets,
                                         notify::ChannelOptions channelOptions)
    : m_window(window),
      m_notifying(notifying),
      m_file(std::move(settingsFile)),
      m_secrets(secrets),
      m_channelOptions(std::move(channelOptions)) {
  const notify::NotifySettings settings = notify::LoadNotifySettings(m_file, m_secrets);
  // A file edited by hand may hold what the dialog would refuse; the channels still try.
  if (const std::optional<std::string> problem = notify::CheckNotifySettings(settings)) {
    m_window.AppendNotice(L"通知设置有误：" + WideFromUtf8(*problem) + L"\r\n");
  }
  Use(settings);
}

WindowNotifications::~WindowNotifications() {
  // Replacing the notifier with nullptr drops it, together with its report callback that captured
  // this. Replace also takes an unreachable time, so the default one is passed.
  m_notifying.Replace(nullptr, engine::NotifyingEvents::kDefaultUnreachableAfter);
}

void WindowNotifications::OpenDialog() {
  // The dialog calls Use on each save, so a saved change takes effect at once. The callback
  // captures this, so this object must outlive the dialog.
  ShowNotifySettingsDialog(
      m_window.handle(), m_file, m_secrets, [this](const notify::NotifySettings& settings) { Use(settings); },
      m_channelOptions);
}

void WindowNotifications::Use(const notify::NotifySettings& settings) {
  // Called on a channel's thread: handed to the window's thread, never waited for.
  auto report = [this](const std::string& line) {
    // Post is used, not PostAndWait, so a channel thread never blocks on the window. The line is
    // converted before it crosses to the window's thread.
    m_window.queue().Post([this, text = WideFromUtf8(line)] { m_window.AppendNotice(text + L"\r\n"); });
  };
  // The whole notifier is replaced. unreachableMinutes becomes the unreachable time; for example,
  // 5 gives five minutes.
  m_notifying.Replace(notify::MakeNotifier(settings, std::move(report), m_channelOptions),
                      std::chrono::minutes(settings.unreachableMinutes));
}

}  // namespace velkor::win
