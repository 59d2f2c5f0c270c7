// SPDX-License-Identifier: MIT
#include "cli/RunnerHelpSystem.h"

namespace velkor::cli {

std::string_view RunDirectoryFallbackHelp() {
  // The backslashes are doubled in the literal, so the help shows single backslashes.
  return "this program may not write there (an installed program, e.g. under Program\n"
         "Files), %LOCALAPPDATA%\\Velkor (C:\\Users\\NAME\\AppData\\Local\\Velkor), made on\n"
         "first start; the day's publisher history goes to LOG\\ there as well. ";
}

std::string_view StopRequestsHelp() {
  // Names console events instead of signals, so closing the console window also counts as a stop.
  return "Ctrl-C, Ctrl-Break or closing the console window is the Stop button: a request\n"
         "under way is cut short and the program exits within about a second. Only an\n"
         "accept (or payment confirmation) already sent may take up to 10 s more: its\n"
         "answer says whether the task is yours. A second Ctrl-C or Ctrl-Break exits at\n"
         "once. A closed standard output (velkor-grab | more, ended) stops the work too.\n";
}

std::string_view StoppedExitHelp() {
  // Lists the same stops as in the stop paragraph above, with exit status 0.
  return "  0         the target was reached, or the work was stopped (Ctrl-C, Ctrl-Break,\n"
         "            the console window closed, closed standard output)\n";
}

std::string_view SecondStopExitHelp() {
  // Keeps the POSIX statuses; here Ctrl-Break takes the 143 that SIGTERM has on Linux.
  return "  130, 143  a second Ctrl-C (130) or Ctrl-Break (143) ended the program at once\n";
}

std::string_view ClockRightHelp() {
  // Unlike the Linux text, this also says the platform's time is kept as an offset when the clock
  // cannot be set.
  return "Setting the clock needs the right to do so (run as administrator: the\n"
         "privilege SeSystemtimePrivilege); without it the clock stays as it is, the\n"
         "platform's time is kept as an offset and the work goes on.\n";
}

}  // namespace velkor::cli
