// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velkor::testing {

struct ProgramOutcome {
  int status = -1;  // the exit status; -1 when it did not exit by itself within 20 s
  std::string out;
  std::string err;
};

// Runs program with these arguments and only this environment, input on its standard
// input, in scratch (which holds its output files), to its end.
[[nodiscard]] ProgramOutcome RunProgram(const std::string& program, const std::filesystem::path& scratch,
                                        const std::vector<std::string>& arguments,
                                        const std::vector<std::string>& environment, const std::string& input = "");

}  // namespace velkor::testing
