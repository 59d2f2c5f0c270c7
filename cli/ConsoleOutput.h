// SPDX-License-Identifier: MIT
#pragma once

namespace velkor::cli {

// Prepares standard output and error for the runner's lines, once at start: on Windows
// the console shows UTF-8 (its own code page would garble the Chinese) and colours
// through virtual-terminal sequences; on Linux a closed pipe ends the run through a
// failed write instead of killing it.
void PrepareConsoleOutput();

// Whether standard output is a terminal that shows the runner's colours.
[[nodiscard]] bool StandardOutputShowsColours();

}  // namespace velkor::cli
