// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

// The test program started again as a program that fails: it installs the fatal error
// handler, starts a helper thread that reads the error box and closes it as a user would
// (writing the box's title and text to a file), then fails in the way asked for.
namespace velkor::win::testing {

inline constexpr char kFatalErrorProbeSwitch[] = "--fatal-error-probe";

// Runs the probe when the arguments ask for it ("--fatal-error-probe crash|throw FILE");
// the probe's process never returns from a failure.
std::optional<int> RunFatalErrorProbeIfAsked(int argc, char** argv);

}  // namespace velkor::win::testing
