// SPDX-License-Identifier: MIT
#include "cli/RunnerHelpSystem.h"

namespace velkor::cli {

std::string_view RunDirectoryFallbackHelp() {
  // Continues a sentence the caller begins, so it starts lower-case and ends with a space rather
  // than a line end.
  return "this program may not write there (an installed program), $XDG_DATA_HOME/velkor\n"
         "(~/.local/share/velkor by default), made on first start; the day's publisher\n"
         "history goes to LOG/ there as well. ";
}

std::string_view StopRequestsHelp() {
  // Uses the POSIX signal names; describes the same stop behaviour as the Windows text.
  return "Ctrl-C or SIGTERM is the Stop button: a request under way is cut short and the\n"
         "program exits within about a second. Only an accept (or payment confirmation)\n"
         "already sent may take up to 10 s more: its answer says whether the task is\n"
         "yours. A second Ctrl-C or SIGTERM exits at once. A closed standard output\n"
         "(velkor-grab | head) stops the work too.\n";
}

std::string_view StoppedExitHelp() {
  // The second line is indented to the description column, matching the other status lines.
  return "  0         the target was reached, or the work was stopped (Ctrl-C, SIGTERM,\n"
         "            closed standard output)\n";
}

std::string_view SecondStopExitHelp() {
  // 130 and 143 follow the shell's 128-plus-signal convention for SIGINT and SIGTERM.
  return "  130, 143  a second Ctrl-C (130) or SIGTERM (143) ended the program at once\n";
}

std::string_view ClockRightHelp() {
  // CAP_SYS_TIME is the Linux capability for setting the clock.
  return "Setting the clock needs the right to do so (root or CAP_SYS_TIME); without it\n"
         "the clock stays as it is and the work goes on.\n";
}

}  // namespace velkor::cli
