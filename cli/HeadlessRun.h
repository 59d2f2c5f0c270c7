// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "cli/RunnerOptions.h"
#include "http/RequestEngine.h"
#include "platform/ClockSetter.h"
#include "settings/PasswordStore.h"

namespace velkor::cli {

// Exit statuses of velkor-grab.
inline constexpr int kExitWorkEnded = 0;
inline constexpr int kExitLoginFailed = 1;
inline constexpr int kExitUsage = 2;

// Where and how one headless run works.
struct HeadlessRunPlaces {
  std::filesystem::path runDirectory;  // holds Configuration.dll and LOG/
  std::string baseUrl;                 // PlatformBaseUrl
  http::RequestOptions request;        // the program's 90 s time-out; shorter in tests
  int throttlePauseMs = 2000;
  int msPerDelaySecond = 1000;
  bool colours = false;  // ANSI colours on out
};

// Blocks for at most the given time; true when the user asked to stop (Ctrl-C, SIGTERM).
using StopRequestWait = std::function<bool(std::chrono::milliseconds)>;

// One run of the grabber without a window: loads the settings, presses Start, waits
// for the work to end (a stop request is the Stop click's raised flag) and returns the
// exit status. The clock setter and the stop source are the caller's, so that tests
// never touch the real clock or the process's signals.
[[nodiscard]] int RunHeadless(const RunnerOptions& options, const HeadlessRunPlaces& places,
                              settings::PasswordStore& passwords, platform::ClockSetter& clock,
                              const StopRequestWait& waitForStop, std::ostream& out, std::ostream& err);

}  // namespace velkor::cli
