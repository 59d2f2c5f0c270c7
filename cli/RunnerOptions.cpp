// SPDX-License-Identifier: MIT
#include "RunnerOptions.h"

#include <algorithm>

namespace velkor::cli {
namespace {

bool AllDigits(const std::string& s) {
  return !s.empty() && s.size() <= 9 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

ParsedArguments ParseRunnerArguments(const std::vector<std::string>& arguments) {
  ParsedArguments parsed;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a == "--help" || a == "-h") {
      parsed.options.help = true;
      continue;
    }
    std::string value;
    if (a == "--delay") {
      if (i + 1 >= arguments.size()) {
        parsed.error = "--delay needs a number of seconds";
        return parsed;
      }
      value = arguments[++i];
    } else if (a.rfind("--delay=", 0) == 0) {
      value = a.substr(8);
    } else {
      parsed.error = "unknown argument: " + a;
      return parsed;
    }
    if (!AllDigits(value)) {
      parsed.error = "--delay takes whole seconds (0 or more), not: " + value;
      return parsed;
    }
    parsed.options.delaySeconds = value;
  }
  return parsed;
}

std::string HelpText() {
  return "Usage: velkor-grab [--delay SECONDS]\n"
         "       velkor-grab settings show | set KEY=VALUE... | password [--stdin]\n"
         "\n"
         "Runs the Velkor task grabber without a window, for a server: logs into the\n"
         "platform, sets the clock to the platform's time, polls the task lists of the\n"
         "chosen shop area and price zones, and accepts the tasks that pass your rules,\n"
         "exactly as the desktop program's Start button does.\n"
         "\n"
         "Settings come from Configuration.dll in the run directory: the directory named by\n"
         "the environment variable VELKOR_HOME, else the directory of this program, or, when\n"
         "this program may not write there (an installed program), $XDG_DATA_HOME/velkor\n"
         "(~/.local/share/velkor by default), made on first start; the day's publisher\n"
         "history goes to LOG/ there as well. Write them with the settings commands, which\n"
         "check and save as the desktop program's \"保存配置\" does:\n"
         "\n"
         "  velkor-grab settings show                   every setting (the password masked)\n"
         "  velkor-grab settings set KEY=VALUE...       e.g. 店铺=淘宝互动区 收货区0=真\n"
         "  velkor-grab settings password [--stdin]     the password, never on the command line\n"
         "\n"
         "velkor-grab settings --help tells more.\n"
         "\n"
         "The platform's address is the one this program was built with, unless the\n"
         "environment variable VELKOR_PLATFORM_URL names another (scheme and host,\n"
         "e.g. http://platform.example:8080).\n"
         "\n"
         "Options:\n"
         "  --delay SECONDS  fixed-delay pacing: after a throttled answer wait SECONDS\n"
         "                   and go on (the desktop's 延迟 box). Without it the grabber\n"
         "                   uses smart pacing: a 2-second back-off, then the same page.\n"
         "  -h, --help       show this text and exit.\n"
         "\n"
         "Every activity-log line is printed to standard output in its colour (ANSI\n"
         "colours when standard output is a terminal, plain text otherwise); accepted\n"
         "tasks are printed again marked [已接任务]. What the desktop shows in a message\n"
         "box is printed to standard error as an error line.\n"
         "\n"
         "Ctrl-C or SIGTERM is the Stop button: the work ends at its next check (a\n"
         "request under way finishes first) and the program exits.\n"
         "\n"
         "Exit status: 0 when the work has ended (target reached, stopped, or stopped by\n"
         "the platform); 1 when the login did not lead to work (the platform refused the\n"
         "user name or password, or did not show the logged-in page with the user's\n"
         "level); 2 for a command line that is not understood.\n"
         "\n"
         "Setting the clock needs the right to do so (root or CAP_SYS_TIME); without it\n"
         "the clock stays as it is and the work goes on.\n";
}

}  // namespace velkor::cli
