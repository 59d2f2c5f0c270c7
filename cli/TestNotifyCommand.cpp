// SPDX-License-Identifier: MIT
#include "TestNotifyCommand.h"

#include "notify/NotifySettings.h"
#include "notify/TestNotification.h"
#include "system/PathText.h"

namespace velkor::cli {

// Loads the notification settings and sends one test through them, printing the result's message:
// on out with status 0 when it succeeded, else on err with the settings file's path and status 1.
int TestNotifyCommand(const std::filesystem::path& settingsFile, settings::PasswordStore* secrets,
                      const notify::ChannelOptions& options, std::ostream& out, std::ostream& err) {
  // A null store means the settings file alone supplies the channels' secrets.
  const notify::NotifySettings settings = secrets != nullptr ? notify::LoadNotifySettings(settingsFile, *secrets)
                                                             : notify::LoadNotifySettings(settingsFile);
  const notify::TestNotificationResult result = notify::SendTestNotification(settings, options);
  if (result.ok) {
    out << result.message << "\n";
    return 0;
  }
  err << "velkor-grab: " << result.message << "（设置文件：" << system::PathToUtf8(settingsFile) << "）\n";
  return 1;
}

}  // namespace velkor::cli
