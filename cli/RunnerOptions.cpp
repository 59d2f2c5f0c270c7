// SPDX-License-Identifier: MIT
#include "RunnerOptions.h"

#include <algorithm>

#include "engine/EngineConfig.h"

namespace velkor::cli {
namespace {

bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Leading zeros aside, more than four digits is more than an hour.
bool AboveAnHour(const std::string& digits) {
  const std::string significant = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
  return significant.size() > 4 || (!significant.empty() && std::stoi(significant) > engine::kMaxDelaySeconds);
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
    if (a == "--test-notify") {
      parsed.options.testNotify = true;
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
    if (AboveAnHour(value)) {
      parsed.error = "--delay 的秒数不能超过 3600 秒（1 小时），不能是 " + value;
      return parsed;
    }
    parsed.options.delaySeconds = value;
  }
  return parsed;
}

std::string HelpText() {
  return "Usage: velkor-grab [--delay SECONDS]\n"
         "       velkor-grab --test-notify\n"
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
         "                   (3600 at most) and go on (the desktop's 延迟 box). Without it\n"
         "                   the grabber uses smart pacing: a 2-second back-off, then the\n"
         "                   same page.\n"
         "  --test-notify    send the test notification through every channel of the\n"
         "                   section [通知] of Configuration.dll, say how it went, and\n"
         "                   exit: 0 when every channel took it, 1 otherwise.\n"
         "  -h, --help       show this text and exit.\n"
         "\n"
         "Every activity-log line is printed to standard output in its colour (ANSI\n"
         "colours when standard output is a terminal, plain text otherwise); accepted\n"
         "tasks are printed again marked [已接任务]. What the desktop shows in a message\n"
         "box is printed to standard error as an error line.\n"
         "\n"
         "When the platform cannot be reached or fails (no answer, a server error), the\n"
         "grabber waits before it asks again: 0.5 s, doubling up to 30 s, until the\n"
         "platform answers. One line says so, and one line says when it is back.\n"
         "\n"
         "Notifications: a won task, an automatic stop (target reached, refused by the\n"
         "platform, the login made again refused), an accept without answer, and the\n"
         "platform unreachable for longer than 失联分钟 (and reachable again) are sent\n"
         "through the channels of the section [通知] of Configuration.dll (Webhook,\n"
         "邮件服务器, 桌面通知) from threads of their own, so a slow receiver never slows\n"
         "the work. A delivery that fails is printed as one line to standard error. At\n"
         "the end of a run the program waits up to 10 s for what is still being sent.\n"
         "\n"
         "Ctrl-C or SIGTERM is the Stop button: a request under way is cut short and the\n"
         "program exits within about a second. Only an accept (or payment confirmation)\n"
         "already sent may take up to 10 s more: its answer says whether the task is\n"
         "yours. A second Ctrl-C or SIGTERM exits at once. A closed standard output\n"
         "(velkor-grab | head) stops the work too.\n"
         "\n"
         "Exit status:\n"
         "  0         the target was reached, or the work was stopped (Ctrl-C, SIGTERM,\n"
         "            closed standard output)\n"
         "  1         the login did not lead to work: the platform refused the user name\n"
         "            or password, or did not show the logged-in page with the user's level\n"
         "  2         a command line or settings error (such as --delay above 3600)\n"
         "  3         the platform stopped the user: it refused the user on an accept\n"
         "            (您的等级积分小于), or refused the login made again during the work\n"
         "  4         an unexpected error ended the work (the log says which)\n"
         "  130, 143  a second Ctrl-C (130) or SIGTERM (143) ended the program at once\n"
         "\n"
         "Setting the clock needs the right to do so (root or CAP_SYS_TIME); without it\n"
         "the clock stays as it is and the work goes on.\n";
}

}  // namespace velkor::cli
