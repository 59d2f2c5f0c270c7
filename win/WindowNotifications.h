// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

#include "notify/Channel.h"
#include "notify/NotifySettings.h"
#include "settings/PasswordStore.h"

namespace velkor::engine {
class NotifyingEvents;
}

namespace velkor::win {

class MainWindow;

// The window's notifications: the notifier of the settings file's section "通知" behind
// the engine's events, rebuilt whenever the dialog "通知设置..." saves, and the menu
// command that opens that dialog. A delivery that fails is one notice line in the
// activity log.
class WindowNotifications {
 public:
  // Builds the first notifier from the file at once. Ends before notifying and window do.
  WindowNotifications(MainWindow& window, engine::NotifyingEvents& notifying, std::filesystem::path settingsFile,
                      settings::PasswordStore& secrets, notify::ChannelOptions channelOptions = {});
  // Ends the notifier, so that no channel thread reports into a window that is going.
  ~WindowNotifications();
  WindowNotifications(const WindowNotifications&) = delete;
  WindowNotifications& operator=(const WindowNotifications&) = delete;

  // The modal dialog over the window.
  void OpenDialog();

 private:
  void Use(const notify::NotifySettings& settings);

  MainWindow& m_window;
  engine::NotifyingEvents& m_notifying;
  std::filesystem::path m_file;
  settings::PasswordStore& m_secrets;
  notify::ChannelOptions m_channelOptions;
};

}  // namespace velkor::win
