// SPDX-License-Identifier: MIT
#include "cli/ProgramArguments.h"

namespace velkor::cli {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // Skips argv[0], the program name. An argc of 0 or 1 gives an empty list.
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

}  // namespace velkor::cli
