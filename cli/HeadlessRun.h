// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "cli/RunNotifications.h"
#include "cli/RunnerOptions.h"
#include "engine/EngineConfig.h"
#include "engine/EngineEvents.h"
#include "platform/ClockSetter.h"
#include "settings/PasswordStore.h"

namespace velkor::cli {

// Exit statuses of velkor-grab.
inline constexpr int kExitWorkEnded = 0;          // the target was reached, or the work was stopped
inline constexpr int kExitLoginFailed = 1;        // the login did not lead to work
inline constexpr int kExitUsage = 2;              // a command line or settings error
inline constexpr int kExitStoppedByPlatform = 3;  // the platform refused the user or the login made again
inline constexpr int kExitFailed = 4;             // an unexpected error ended the work
inline constexpr int kExitHistoryUnsaved = 5;     // won tasks' records could not be saved (the log names them)
inline constexpr int kExitSignalBase = 128;       // + the signal that asked a second time: 130, 143

// Blocks for at most the given time; the signal with which the user asked to stop
// (SIGINT, SIGTERM), or 0.
using StopRequestWait = std::function<int(std::chrono::milliseconds)>;

// Ends the process at once with the given status, whatever the work is doing.
using ExitAtOnce = std::function<void(int status)>;

// The exit status for the reason the work ended.
[[nodiscard]] int ExitStatusOf(engine::WorkEnd why);

// What a run is given from outside: the terminal, the secret store, the clock setter and
// the way stop requests come and the process ends. The caller's, so that tests never touch
// the real clock or the process's signals.
struct RunnerSurroundings {
  bool colours = false;  // standard output shows colours
  settings::PasswordStore& passwords;
  platform::ClockSetter& clock;
  StopRequestWait waitForStop;
  ExitAtOnce exitAtOnce;
  std::ostream& out;
  std::ostream& err;
};

// One run of the grabber without a window: loads the settings of config.runDirectory,
// presses Start, waits for the work to end and returns the exit status. A stop request is
// the Stop click, and so is a standard output that can no longer be written; a second
// stop request calls exitAtOnce with 128 + its signal.
// The events are notified through the channels of the settings file's section "通知"; the
// run's end waits for the notifications still being sent, at most notifications.drainBound.
[[nodiscard]] int RunHeadless(const RunnerOptions& options, const engine::EngineConfig& config,
                              const RunnerSurroundings& around, const RunNotifications& notifications = {});

}  // namespace velkor::cli
