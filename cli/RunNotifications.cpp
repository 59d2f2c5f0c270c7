// SPDX-License-Identifier: MIT
#include "RunNotifications.h"

#include <chrono>
#include <utility>

#include "cli/TerminalEvents.h"
#include "notify/Channels.h"
#include "notify/NotifySettings.h"

namespace velkor::cli {

RunNotifier MakeRunNotifier(const std::filesystem::path& file, const RunNotifications& how,
                            notify::FailureReport report) {
  // Without a secret store, the channels' secrets come from the file alone.
  const notify::NotifySettings settings =
      how.secrets != nullptr ? notify::LoadNotifySettings(file, *how.secrets) : notify::LoadNotifySettings(file);
  RunNotifier made;
  // A problem is only kept for reporting. The notifier is built anyway.
  made.problem = notify::CheckNotifySettings(settings).value_or(std::string());
  std::vector<std::unique_ptr<notify::Channel>> channels = notify::MakeChannels(settings, how.channels);
  // The names are taken before the channels are moved into the notifier.
  for (const auto& channel : channels) made.channelNames.push_back(channel->Name());
  made.notifier = std::make_shared<notify::Notifier>(std::move(channels), std::move(report), how.notifier);
  // settings.unreachableMinutes is turned into milliseconds; 5 becomes 300000 ms.
  made.unreachableAfter = std::chrono::minutes(settings.unreachableMinutes);
  return made;
}

void StartRunNotifications(engine::NotifyingEvents& notifying, TerminalEvents& terminal,
                           const std::filesystem::path& file, const RunNotifications& how, std::ostream& err) {
  // One line each: a receiver's words never move the cursor or recolour the terminal.
  RunNotifier made = MakeRunNotifier(file, how, [&terminal](const std::string& line) {
    std::string printable = line;
    for (char& c : printable) {
      const auto byte = static_cast<unsigned char>(c);
      // Control bytes and DEL become '?', the same rule ShowProxy uses for the URL.
      if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    terminal.PrintNote(printable);
  });
  // Wrong settings never stop the work: each refused delivery says why in its own line.
  if (!made.problem.empty()) err << "velkor-grab: 通知设置有误：" << made.problem << "\n";
  if (!made.channelNames.empty()) {
    err << "velkor-grab: 通知渠道：";
    // The names are joined with "、", with no separator before the first; two channels print as
    // "Webhook、邮件".
    for (std::size_t i = 0; i < made.channelNames.size(); ++i) err << (i == 0 ? "" : "、") << made.channelNames[i];
    err << "\n";
  }
  // Hands over the notifier and its unreachable threshold, replacing whatever notifying held
  // before.
  notifying.Replace(std::move(made.notifier), made.unreachableAfter);
}

int WaitForLastNotifications(engine::NotifyingEvents& notifying, std::chrono::milliseconds bound,
                             const std::function<int(std::chrono::milliseconds)>& waitForStop, std::ostream& err) {
  // The deadline is fixed once at the start, not per step.
  const auto deadline = std::chrono::steady_clock::now() + bound;
  constexpr std::chrono::milliseconds kStep{100};
  // Each Drain waits up to 100 ms and gives true once everything is sent. The stop check uses a 0
  // ms wait, so a stop is noticed within about one step. The deadline is checked after a Drain, so
  // the whole wait can overrun bound by up to one step.
  while (!notifying.Drain(kStep)) {
    if (const int signal = waitForStop(std::chrono::milliseconds(0)); signal != 0) {
      err << "velkor-grab: 不再等待尚未发出的通知，立即停止\n";
      // The stop's signal goes back to the caller as the result.
      return signal;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      err << "velkor-grab: 有通知在 " << std::chrono::duration<double>(bound).count() << " 秒内没能发出，不再等待\n";
      // A timeout returns 0, the same as a full drain; only the message tells them apart.
      return 0;
    }
  }
  return 0;
}

}  // namespace velkor::cli
