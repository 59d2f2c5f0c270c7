// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace velkor::cli {

// The command line's arguments after the program's name, in UTF-8: on Windows read as
// typed (UTF-16), since main's narrow arguments come in the ANSI code page and lose every
// character it lacks ("店铺" would arrive as "??" on a Western system); on Linux as given.
[[nodiscard]] std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace velkor::cli
