// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "cli/RunnerOptions.h"
#include "engine/EngineConfig.h"
#include "platform/ClockSetter.h"
#include "settings/PasswordStore.h"

namespace velkor::cli {

// Exit statuses of velkor-grab.
inline constexpr int kExitWorkEnded = 0;
inline constexpr int kExitLoginFailed = 1;
inline constexpr int kExitUsage = 2;

// Blocks for at most the given time; true when the user asked to stop (Ctrl-C, SIGTERM).
using StopRequestWait = std::function<bool(std::chrono::milliseconds)>;

// One run of the grabber without a window: loads the settings of config.runDirectory,
// presses Start, waits for the work to end (a stop request is the Stop click) and returns
// the exit status. The clock setter and the stop source are the caller's, so that tests
// never touch the real clock or the process's signals.
[[nodiscard]] int RunHeadless(const RunnerOptions& options, const engine::EngineConfig& config, bool colours,
                              settings::PasswordStore& passwords, platform::ClockSetter& clock,
                              const StopRequestWait& waitForStop, std::ostream& out, std::ostream& err);

}  // namespace velkor::cli
