// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velkor::cli {

// What the command line of velkor-grab asks for.
struct RunnerOptions {
  bool help = false;
  // --delay SECONDS: fixed-delay pacing with that many seconds (编辑框_延迟); smart
  // pacing without it.
  std::optional<std::string> delaySeconds;
  // --test-notify: send the test notification through the settings' channels, then exit.
  bool testNotify = false;
};

struct [[nodiscard]] ParsedArguments {
  RunnerOptions options;
  std::string error;  // not empty: the command line was not understood
};

// Reads the arguments after the program name.
[[nodiscard]] ParsedArguments ParseRunnerArguments(const std::vector<std::string>& arguments);

// The text --help prints (UTF-8).
[[nodiscard]] std::string HelpText();

}  // namespace velkor::cli
