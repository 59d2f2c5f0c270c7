// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/NotifyingEvents.h"
#include "notify/Channel.h"
#include "notify/Notifier.h"
#include "settings/PasswordStore.h"

namespace velkor::cli {

class TerminalEvents;

// How a headless run sends its notifications: the channels of the section "通知" of the
// run directory's settings file.
struct RunNotifications {
  // Where the channels' secrets are kept when not in the file (the desktop's secret store,
  // as the window uses it); null: the file alone.
  settings::PasswordStore* secrets = nullptr;
  notify::ChannelOptions channels;
  notify::NotifierOptions notifier;
  // How long the end of a run waits for the notifications still being sent.
  std::chrono::milliseconds drainBound{10000};
};

// A notifier built from the settings, and what the run says about it.
struct RunNotifier {
  std::shared_ptr<notify::Notifier> notifier;
  std::chrono::milliseconds unreachableAfter{0};
  std::vector<std::string> channelNames;  // "Webhook", "邮件", "桌面通知"
  std::string problem;                    // Chinese: why the settings may not work; empty when fine
};

// The notifier of the section "通知" of file; report gets its failure lines.
[[nodiscard]] RunNotifier MakeRunNotifier(const std::filesystem::path& file, const RunNotifications& how,
                                          notify::FailureReport report);

// Hands the notifier of file to notifying, its failures printed by terminal on standard
// error; says on err which channels it uses and what is wrong with their settings.
void StartRunNotifications(engine::NotifyingEvents& notifying, TerminalEvents& terminal,
                           const std::filesystem::path& file, const RunNotifications& how, std::ostream& err);

// Waits at most bound for the notifications still being sent (the run has ended). A stop
// request ends the wait: returns its signal, else 0.
[[nodiscard]] int WaitForLastNotifications(engine::NotifyingEvents& notifying, std::chrono::milliseconds bound,
                                           const std::function<int(std::chrono::milliseconds)>& waitForStop,
                                           std::ostream& err);

}  // namespace velkor::cli
