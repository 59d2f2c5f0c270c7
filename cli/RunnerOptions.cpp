// SPDX-License-Identifier: MIT
#include "RunnerOptions.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "cli/RunnerHelpSystem.h"
#include "statistics/OptionValues.h"

namespace velkor::cli {
namespace {

// The options that take a value, as "--name VALUE" or "--name=VALUE".
constexpr std::array<std::string_view, 4> kValueOptions{"--pacing", "--delay", "--stats", "--metrics"};

// What an option's value reads as; an error (Chinese, UTF-8) when it is refused.
std::string ReadOption(std::string_view name, const std::string& value, RunnerOptions& options) {
  // `--pacing` and `--delay` fill the same slot, so whichever comes second is refused, and so is
  // either one given twice. The check runs before the value is parsed, so a repeat is reported
  // whatever its value.
  if (name == "--pacing" || name == "--delay") {
    if (options.pacing) return "刷新方式只能给一次（--delay 秒数 就是 --pacing fixed:秒数）";
    // The parsed choice is stored before its error is looked at. A non-empty error returned here
    // makes ParseRunnerArguments stop at once and hand the error back with the options as they
    // stand.
    ParsedPacing pacing = name == "--pacing" ? ParsePacing(value) : ParseDelay(value);
    options.pacing = pacing.choice;
    return pacing.error;
  }
  // Like pacing, `--stats` is taken once. The range of seconds it accepts is left to
  // statistics::ParseReportInterval, and the interval it yields goes straight into the millisecond
  // field.
  if (name == "--stats") {
    if (options.statsEvery) return "--stats 只能给一次";
    const statistics::ReportInterval interval = statistics::ParseReportInterval(value);
    // The parser's own error is prefixed with the option name, so the message says which option it
    // belongs to.
    if (!interval.ok) return "--stats：" + interval.error;
    options.statsEvery = interval.interval;
    return {};
  }
  // Only the four names of kValueOptions reach this function, and the branches above have caught
  // three of them, so anything here is `--metrics`.
  if (options.metrics) return "--metrics 只能给一次";
  const statistics::ListenAddress address = statistics::ParseListenAddress(value);
  if (!address.ok) return "--metrics：" + address.error;
  options.metrics = MetricsAddress{address.host, address.port};
  return {};
}

// This is the message for a value option that is the last argument, with nothing after it.
// `--delay` and `--stats` share the last, generic text, because both take seconds.
std::string MissingValue(std::string_view name) {
  if (name == "--pacing") return "--pacing 后面要给出 smart、adaptive 或 fixed:秒数";
  if (name == "--metrics") return "--metrics 后面要给出 主机:端口，例如 127.0.0.1:9464";
  return std::string(name) + " 后面要给出秒数";
}

}  // namespace

// Arguments are read left to right, and the first error ends the reading. `--help`, `-h` and
// `--test-notify` are flags that may stand anywhere and do not stop the loop. For example, `--help
// --bogus` still returns the error for `--bogus`, and `{"--stats=10", "--pacing", "smart"}` sets
// statsEvery from "10" and pacing from "smart".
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
    // A name matches only on its own or when followed directly by '='. So `--metrics9464` matches
    // nothing and is reported as unknown. `--stats=` does match and hands an empty value to the
    // parser.
    const auto named = std::find_if(kValueOptions.begin(), kValueOptions.end(), [&](std::string_view name) {
      return a == name || (a.starts_with(name) && a.size() > name.size() && a[name.size()] == '=');
    });
    // Any argument that is neither a flag nor a value option ends the parse, including a plain
    // word without dashes.
    if (named == kValueOptions.end()) {
      parsed.error = "不认识的参数：" + a;
      return parsed;
    }
    std::string value;
    // A longer argument can only be the '=' form, since the match above required '=' right after
    // the name. substr skips the name and the '='; for example, `--delay=5` (name length 7) yields
    // the value from index 8, "5".
    if (a.size() > named->size()) {
      value = a.substr(named->size() + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      parsed.error = MissingValue(*named);
      return parsed;
    }
    // ReadOption returns an empty text when it accepts the value, so the loop goes on only while
    // error stays empty.
    parsed.error = ReadOption(*named, value, parsed.options);
    if (!parsed.error.empty()) return parsed;
  }
  return parsed;
}

// Adjacent literals join into one array at compile time. The first `+ std::string(...)` turns the
// whole expression into a std::string, and each later literal is appended to it. The literal after
// each inserted helper text begins without a newline, so the layout reads right only when that
// helper text ends with its own line break.
std::string HelpText() {
  return "Usage: velkor-grab [--pacing smart|adaptive|fixed:SECONDS] [--stats SECONDS]\n"
         "                   [--metrics HOST:PORT]\n"
         "       velkor-grab --test-notify\n"
         "       velkor-grab settings show | set KEY=VALUE... | password [--stdin]\n"
         "\n"
         "Runs the Velkor task grabber without a window, for a server: logs into the\n"
         "platform, sets the clock to the platform's time, polls the task lists of the\n"
         "chosen shop area and price zones, and accepts the tasks that pass your rules,\n"
         "exactly as the desktop program's Start button does.\n"
         "\n"
         "Settings come from Configuration.dll in the run directory: the directory named by\n"
         "the environment variable VELKOR_HOME, else the directory of this program, or, when\n" +
         std::string(RunDirectoryFallbackHelp()) +
         "Write them with the settings commands, which\n"
         "check and save as the desktop program's \"保存配置\" does:\n"
         "\n"
         "  velkor-grab settings show                   every setting (the password masked)\n"
         "  velkor-grab settings set KEY=VALUE...       e.g. 店铺=淘宝互动区 收货区0=真\n"
         "  velkor-grab settings password [--stdin]     the password, never on the command line\n"
         "\n"
         "velkor-grab settings --help tells more.\n"
         "\n"
         "The run starts only from settings the desktop program would save: without\n"
         "Configuration.dll, with one it cannot read, without 用户名, 密码 or 小号, with\n"
         "values the file cannot give back as saved, or with the password kept in a\n"
         "secret store that cannot be reached (or does not hold it), it says which and\n"
         "exits with status 2 before anything is sent. One program per run directory: a\n"
         "second velkor-grab, or the desktop program, on the same directory is refused\n"
         "the same way, naming the process that holds it.\n"
         "\n"
         "The platform's address is the one this program was built with, unless the\n"
         "environment variable VELKOR_PLATFORM_URL names another (scheme and host,\n"
         "e.g. http://platform.example:8080).\n"
         "\n"
         "Proxies: the setting 代理 in the section [高级] of Configuration.dll\n"
         "(http://host:port or socks5h://host:port, with an optional user:\n"
         "http://user@host:port; set it with `velkor-grab settings set 代理=...`) is used\n"
         "for the platform and the notifications; without it, http_proxy, https_proxy\n"
         "and all_proxy as curl reads them. no_proxy names the hosts reached directly.\n"
         "\n"
         "Options:\n"
         "  --pacing smart|adaptive|fixed:SECONDS\n"
         "              how the task lists are polled:\n"
         "              adaptive  (the default) back to back until the platform\n"
         "                        throttles, then with a gap between polls that keeps\n"
         "                        just under the rate it allows, learned as it goes (the\n"
         "                        desktop's menu item 自适应刷新); one log line when the\n"
         "                        gap changes. The gap is kept per platform in Pacing.ini\n"
         "                        of the run directory, and the next run starts from it\n"
         "              smart     back to back; after a throttle page a 2-second pause,\n"
         "                        then the same page again\n"
         "              fixed:SECONDS  after a throttle page, wait SECONDS (3600 at\n"
         "                        most), then the next price zone (the desktop's 延迟)\n"
         "              Without it the settings file decides: smart when its section\n"
         "              [高级] holds 自适应刷新=假 (any value but 真), adaptive otherwise\n"
         "              (it catches the most tasks against every platform limit\n"
         "              measured).\n"
         "  --delay SECONDS\n"
         "              the same as --pacing fixed:SECONDS. Two pacings are an error.\n"
         "  --stats SECONDS\n"
         "              print a summary of the run's figures (polls and polls per\n"
         "              second, throttle pages, tasks seen, judged and won, round trip\n"
         "              and reaction times) as one line on standard error every SECONDS\n"
         "              (1 to 86400). One such line ends every run, with or without it.\n"
         "  --metrics HOST:PORT\n"
         "              serve the same figures in the Prometheus text format at\n"
         "              http://HOST:PORT/metrics while the program runs, e.g.\n"
         "              127.0.0.1:9464 ([::1]:9464 for IPv6; 0.0.0.0:9464 opens them to\n"
         "              the network). An address that cannot be had is an error.\n"
         "  --test-notify\n"
         "              send the test notification through every channel of the\n"
         "              section [通知] of Configuration.dll, say how it went, and\n"
         "              exit: 0 when every channel took it, 1 otherwise.\n"
         "  -h, --help  show this text and exit.\n"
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
         "\n" +
         std::string(StopRequestsHelp()) +
         "\n"
         "Exit status:\n" +
         std::string(StoppedExitHelp()) +
         "  1         the login did not lead to work: the platform refused the user name\n"
         "            or password, or did not show the logged-in page with the user's level\n"
         "  2         a command line or settings error, nothing sent: an unknown option\n"
         "            or value (such as --delay above 3600), a --metrics address that\n"
         "            cannot be had, settings the run cannot start from (see above), or\n"
         "            a run directory another program holds\n"
         "  3         the platform stopped the user: it refused the user on an accept\n"
         "            (您的等级积分小于), or refused the login made again during the work\n"
         "  4         an unexpected error ended the work (the log says which)\n"
         "  5         records of won tasks could not be saved to LOG/ by the end of the\n"
         "            work (a full disk, no right to write): standard error names how\n"
         "            many and the file; the next run does not know those publishers\n" +
         std::string(SecondStopExitHelp()) +
         "\n" +
         std::string(ClockRightHelp());
}

}  // namespace velkor::cli
