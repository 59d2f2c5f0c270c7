// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "cli/PacingChoice.h"

namespace velkor::cli {

// Where --metrics serves the counters.
struct MetricsAddress {
  std::string host;  // a name or an address; an IPv6 address without its brackets
  int port = 0;      // 0 (never from the command line): a free port chosen by the system

  bool operator==(const MetricsAddress&) const = default;
};

// What the command line of velkor-grab asks for.
struct RunnerOptions {
  bool help = false;
  // --pacing smart|adaptive|fixed:SECONDS, or --delay SECONDS (the same as fixed:SECONDS);
  // nothing: the settings file's 自适应刷新 picks adaptive or smart pacing.
  std::optional<PacingChoice> pacing;
  // --stats SECONDS: a summary line of the run's figures on standard error this often.
  std::optional<std::chrono::milliseconds> statsEvery;
  // --metrics HOST:PORT: the run's figures for Prometheus at http://HOST:PORT/metrics.
  std::optional<MetricsAddress> metrics;
  // --test-notify: send the test notification through the settings' channels, then exit.
  bool testNotify = false;
  // Not on the command line: how long a run that ended by itself (its target, the
  // platform's refusal) keeps --metrics served until its final figures have been read once.
  std::chrono::milliseconds finalScrapeWait{30000};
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
