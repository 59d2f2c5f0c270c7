// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <csignal>

#include "cli/ConsoleOutput.h"

namespace velkor::cli {

// With SIGPIPE ignored, a write to a closed pipe fails with EPIPE instead.
void PrepareConsoleOutput() { std::signal(SIGPIPE, SIG_IGN); }

// isatty returns 1 only for a terminal, so pipes and files get no colours.
bool StandardOutputShowsColours() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace velkor::cli
