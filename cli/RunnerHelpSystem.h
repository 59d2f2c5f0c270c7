// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

// The paragraphs of velkor-grab --help that name the system's own places and means (the
// run directory's fallback, the stop requests, the right to set the clock), one
// implementation per system. Each ends with a line end.
namespace velkor::cli {

// Ends the sentence "Settings come from ... or, when" and the paragraph's start.
[[nodiscard]] std::string_view RunDirectoryFallbackHelp();
[[nodiscard]] std::string_view StopRequestsHelp();
// The lines of the exit statuses 0 and 130, 143.
[[nodiscard]] std::string_view StoppedExitHelp();
[[nodiscard]] std::string_view SecondStopExitHelp();
[[nodiscard]] std::string_view ClockRightHelp();

}  // namespace velkor::cli
