// SPDX-License-Identifier: MIT
// velkor-fake-platform: the fake Velkor platform as a program, for the demo and for trying
// the client by hand. Serves on 127.0.0.1 until SIGINT or SIGTERM.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/fake-platform/DemoPublisher.h"
#include "tools/fake-platform/FakePlatform.h"
#include "tools/fake-platform/Misbehaviour.h"
#include "tools/fake-platform/PlatformPages.h"
#include "tools/fake-platform/RequestLogFile.h"
#include "tools/fake-platform/ThrottleModel.h"

namespace {

// The demo's limit: back-to-back polling (a millisecond a page here) passes it within its
// first dozen requests, so the demo shows the throttle and the back-off at once, while a
// client paced just under it (ten pages a second: two and a half passes over four zones)
// still sees the demo's tasks, which come every 1.5 s and are taken by others 0.8 s later at
// the earliest. It is also the first limit the benchmarks measure against.
constexpr char kDemoThrottle[] = "10/1";

// Usage goes to stderr both for --help (exit 0) and for every rejected argument (exit 2); its
// single %s takes kDemoThrottle, so the literal percent sign in the --record-file line has to be
// written doubled.
void Usage() {
  std::fprintf(stderr,
               "usage: velkor-fake-platform [--port N] [--account NAME] [--password TEXT] [--taker NAME]\n"
               "                            [--throttle N/W [--penalty SECONDS]] [--throttle-interval-ms N]\n"
               "                            [--require-login] [--demo [--demo-interval-ms N] [--demo-seed N]]\n"
               "                            [--open-tasks N] [--clock TIME] [--list-delay-ms N] [--record-file PATH]\n"
               "                            [--misbehave STEP:KIND[:ARG][,times=N][,for=SECONDS]]... [--scenario FILE]\n"
               "  --port N                  listen on 127.0.0.1:N (default 18080; 0 = any free port)\n"
               "  --account, --password     the one account that logs in (default demo / demo123)\n"
               "  --taker NAME              the buyer account accepted after thexiaohao= (default: any)\n"
               "  --throttle N/W            a session asking for more than N list pages within W seconds\n"
               "                            gets the throttle page (e.g. 10/1, 30/3, 5/0.5)\n"
               "  --penalty SECONDS         after passing that limit, every request of the session gets the\n"
               "                            throttle page for SECONDS (needs a --throttle limit)\n"
               "  --throttle-interval-ms N  answer list pages asked faster than this with the throttle page\n"
               "  --require-login           accept, my-tasks and payment need the session cookie\n"
               "  --demo                    publish tasks all the time, with a competitor; implies\n"
               "                            --require-login and, unless a throttle is given, --throttle %s\n"
               "  --demo-interval-ms N      in demo mode, one new task every N ms (default 1500)\n"
               "  --demo-seed N             in demo mode, a fixed random seed\n"
               "  --open-tasks N            publish N tasks at start (ids 1..N) that any accept wins: Taobao,\n"
               "                            deposit 10.00, 马上带字好评, publishers 商家1..商家N; no competitor\n"
               "  --clock TIME              the clock page shows TIME (\"2010-6-21 9:05:00\" form) instead of the\n"
               "                            local clock, and the --open-tasks are published then: runs made\n"
               "                            at different times give the same day and the same files\n"
               "  --list-delay-ms N         answer every list request N ms late (the page or the throttle page)\n"
               "  --record-file PATH        write one line per request to PATH before answering it:\n"
               "                            ARRIVAL_US CONNECTION METHOD TARGET (microseconds since start,\n"
               "                            TCP connection id from 1, raw bytes with bytes <= 0x20 as %%XX)\n"
               "  --misbehave WHAT          misbehave on one step of the client's work (repeatable; the\n"
               "                            misbehaviours of a step are used in the order given, each until\n"
               "                            its limits are spent):\n"
               "      STEP   login, clock, list, accept, confirm, mytasks\n"
               "      KIND   refused[:S]            refuse connections, reset open ones; listen again after S s\n"
               "                                    (default: when the for= span ends, else never)\n"
               "             reset                  a TCP reset instead of an answer\n"
               "             close-mid-body         headers, half the body, an orderly close\n"
               "             stall-after-headers[:S] headers, then nothing for S s (default: until stopped)\n"
               "             stall-mid-body[:S]     headers and half the body, then nothing for S s\n"
               "             status:CODE            that status (400..599); 429 and 503 with Retry-After: 2\n"
               "             unrecognised           a 200 maintenance page without any marker\n"
               "             empty                  200 with Content-Length: 0\n"
               "             charset                the step's page in UTF-8, charset=utf-8\n"
               "             redirect-elsewhere[:URL] 302 to the same path on another origin (default: a\n"
               "                                    foreign site on 127.0.0.1 with a decoy task)\n"
               "             redirect-loop          307 to the same URL, every time\n"
               "             oversized[:MB]         the page padded to MB megabytes (default 70)\n"
               "             lying-length           a Content-Length of half the body, the whole body sent\n"
               "             bad-chunk              chunked, with a chunk-size line that is not hex\n"
               "             huge-header            a 1 MB header line\n"
               "             keepalive-close        a request on a kept-alive connection: closed, no answer\n"
               "      times=N      only the first N requests that meet it\n"
               "      for=SECONDS  only within SECONDS of the first request that met it\n"
               "      e.g. --misbehave list:status:503,for=5 --misbehave accept:reset,times=1\n"
               "  --scenario FILE           read misbehaviours from FILE, one WHAT a line, '#' comments\n"
               "On SIGINT or SIGTERM it prints the ids of the tasks the account won (\"won: 1 2\") and ends;\n"
               "with misbehaviours also the requests that met one per step, and what the foreign site got.\n",
               kDemoThrottle);
}

// Appends the scenario in `path`; false (and a line on stderr) when it cannot be read or is wrong.
bool ReadScenario(const char* path, std::vector<velkor::fake::StepMisbehaviour>& out) {
  // The whole file is read into memory and passed to ParseScenario as one string; a file that
  // cannot be opened leaves `file` in a failed state, which the check below reports.
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  if (!file) {
    std::fprintf(stderr, "velkor-fake-platform: cannot read %s\n", path);
    return false;
  }
  std::string error;
  // When ParseScenario returns nothing it has filled `error`, which is printed after the path;
  // nothing is appended in that case, so misbehaviours gathered earlier stay as they were.
  const auto scenario = velkor::fake::ParseScenario(text.str(), &error);
  if (!scenario) {
    std::fprintf(stderr, "velkor-fake-platform: %s: %s\n", path, error.c_str());
    return false;
  }
  // The scenario's entries go after any --misbehave flags given before it, so they keep their
  // place in command-line order.
  out.insert(out.end(), scenario->begin(), scenario->end());
  return true;
}

// Accepts only a whole decimal number from 0 to 1000000000 with nothing after it; "12abc", "" and
// "-1" return false and leave `out` unchanged, and the upper bound keeps the cast to int exact.
bool ParseInt(const char* text, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 0 || v > 1000000000) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  velkor::fake::FakePlatform::Options options;
  options.port = 18080;
  bool demo = false;
  bool throttleGiven = false;
  velkor::fake::DemoOptions demoOptions;
  int openTasks = 0;
  std::string recordFile;
  std::vector<velkor::fake::StepMisbehaviour> misbehaviours;
  int value = 0;
  // An option that takes a value only matches when `hasValue` is true; with the value missing it
  // falls through to the final else, so "--port" as the last argument prints usage and exits 2
  // instead of reading past argv.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    } else if (arg == "--port" && hasValue) {
      // ParseInt allows up to 1000000000, so the port gets its own bound; 0 passes and asks for
      // any free port.
      if (!ParseInt(argv[++i], options.port) || options.port > 65535) {
        Usage();
        return 2;
      }
    } else if (arg == "--account" && hasValue) {
      options.account = argv[++i];
    } else if (arg == "--password" && hasValue) {
      options.password = argv[++i];
    } else if (arg == "--taker" && hasValue) {
      options.taker = argv[++i];
    } else if (arg == "--throttle" && hasValue) {
      const auto limit = velkor::fake::ParseThrottleLimit(argv[++i]);
      if (!limit) {
        Usage();
        return 2;
      }
      // Only requests and window are copied, so a --penalty given before or after --throttle is
      // kept either way.
      options.throttle.requests = limit->requests;
      options.throttle.window = limit->window;
      throttleGiven = true;
    } else if (arg == "--penalty" && hasValue) {
      // ParseSeconds rejects signs, exponents and anything over a day, so e.g. "--penalty 2.5"
      // becomes 2500 ms and "--penalty -1" exits 2.
      const auto penalty = velkor::fake::ParseSeconds(argv[++i]);
      if (!penalty) {
        Usage();
        return 2;
      }
      options.throttle.penalty = *penalty;
    } else if (arg == "--throttle-interval-ms" && hasValue) {
      if (!ParseInt(argv[++i], options.throttleIntervalMs)) {
        Usage();
        return 2;
      }
      // Setting this flag keeps --demo from adding its default N/W limit, although no N/W limit is
      // set, so the penalty check after the loop still finds the limit disabled.
      throttleGiven = true;
    } else if (arg == "--require-login") {
      options.requireLogin = true;
    } else if (arg == "--demo") {
      demo = true;
    } else if (arg == "--demo-interval-ms" && hasValue) {
      // `value` is shared scratch for several options; an interval of 0 is refused here even
      // though ParseInt accepts it.
      if (!ParseInt(argv[++i], value) || value < 1) {
        Usage();
        return 2;
      }
      demoOptions.publishInterval = std::chrono::milliseconds(value);
    } else if (arg == "--demo-seed" && hasValue) {
      if (!ParseInt(argv[++i], value)) {
        Usage();
        return 2;
      }
      // ParseInt's range keeps every accepted seed non-negative, so the cast to unsigned does not
      // wrap.
      demoOptions.seed = static_cast<unsigned>(value);
    } else if (arg == "--open-tasks" && hasValue) {
      if (!ParseInt(argv[++i], openTasks) || openTasks > 10000) {
        Usage();
        return 2;
      }
    } else if (arg == "--clock" && hasValue) {
      options.clockText = argv[++i];
    } else if (arg == "--list-delay-ms" && hasValue) {
      if (!ParseInt(argv[++i], value)) {
        Usage();
        return 2;
      }
      options.listDelay = std::chrono::milliseconds(value);
    } else if (arg == "--record-file" && hasValue) {
      recordFile = argv[++i];
    } else if (arg == "--misbehave" && hasValue) {
      std::string error;
      // On failure ParseMisbehaviour's own message is printed with the offending argument, not the
      // usage text.
      auto m = velkor::fake::ParseMisbehaviour(argv[++i], &error);
      if (!m) {
        std::fprintf(stderr, "velkor-fake-platform: --misbehave %s: %s\n", argv[i], error.c_str());
        return 2;
      }
      misbehaviours.push_back(std::move(*m));
    } else if (arg == "--scenario" && hasValue) {
      if (!ReadScenario(argv[++i], misbehaviours)) return 2;
    } else {
      // Reached for unknown arguments and for known options that lack their value.
      Usage();
      return 2;
    }
  }

  // Demo defaults are applied after the loop so flag order does not matter: "--throttle 30/3
  // --demo" and "--demo --throttle 30/3" both keep 30/3.
  if (demo) {
    options.requireLogin = true;
    if (!throttleGiven) {
      // The constant "10/1" parses to 10 requests in 1000 ms, so the optional is dereferenced
      // without a check; a --penalty given alongside is left as it is.
      const auto limit = velkor::fake::ParseThrottleLimit(kDemoThrottle);
      options.throttle.requests = limit->requests;
      options.throttle.window = limit->window;
    }
  }
  // A penalty only takes effect in ThrottleModel once an N/W limit is passed, so it is refused
  // without one: "--penalty 5" alone exits 2, while "--demo --penalty 5" passes because the demo
  // limit was filled in above.
  if (options.throttle.penalty.count() > 0 && !options.throttle.enabled()) {
    std::fprintf(stderr, "velkor-fake-platform: --penalty needs a --throttle limit\n");
    return 2;
  }

  // Block the stop signals before any thread starts, then wait for one of them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Threads started later inherit this mask, so SIGINT and SIGTERM stay pending for sigwait below
  // instead of taking their default action in whichever thread they reach.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  // `log` is declared before `platform`, so it is destroyed after it; the onRequest lambda holds a
  // reference to `log` and stays valid for as long as the platform can call it.
  std::unique_ptr<velkor::fake::RequestLogFile> log;
  if (!recordFile.empty()) {
    // Request arrival times in the file are measured from this steady_clock instant, taken before
    // the platform starts listening.
    log = std::make_unique<velkor::fake::RequestLogFile>(recordFile, std::chrono::steady_clock::now());
    if (!log->ok()) {
      std::fprintf(stderr, "velkor-fake-platform: cannot write %s\n", recordFile.c_str());
      return 1;
    }
    options.onRequest = [&log](const velkor::fake::RecordedRequest& request) { log->Write(request); };
  }

  velkor::fake::FakePlatform platform(options);
  // Startup failures exit 1, kept apart from the 2 used for bad arguments.
  if (!platform.listening()) {
    std::fprintf(stderr, "velkor-fake-platform: cannot listen on 127.0.0.1:%d\n", options.port);
    return 1;
  }
  // Each task gets area 1, deposit 10.00 and publisher 商家i, and is registered so that any accept
  // wins; its publish time is the --clock text when given, so repeated runs produce the same
  // pages, otherwise the local clock read as each task is added.
  for (int i = 1; i <= openTasks; ++i) {
    velkor::fake::TaskSpec task;
    task.area = 1;
    task.deposit = "10.00";
    task.praiseCell = "马上带字好评";
    task.publisher = "商家" + std::to_string(i);
    task.publishTime = options.clockText.empty() ? velkor::fake::pages::LocalClockText() : options.clockText;
    (void)platform.AddTask(std::move(task), velkor::fake::AcceptOutcome::Won);
  }
  // Misbehaviours are registered in command-line order, which is the order the platform uses them
  // within a step.
  for (const auto& m : misbehaviours) platform.Misbehave(m.step, m.misbehaviour);
  std::unique_ptr<velkor::fake::DemoPublisher> publisher;
  // The publisher is created only after the fixed tasks and misbehaviours are in place, and being
  // declared after `platform` it is destroyed before it.
  if (demo) publisher = std::make_unique<velkor::fake::DemoPublisher>(platform, demoOptions);
  std::printf("velkor-fake-platform listening on %s%s\n", platform.baseUrl().c_str(), demo ? " (demo)" : "");
  for (const auto& m : misbehaviours) std::printf("misbehaving: %s\n", velkor::fake::FormatMisbehaviour(m).c_str());
  if (!platform.ForeignBaseUrl().empty()) std::printf("foreign site: %s\n", platform.ForeignBaseUrl().c_str());
  // Flushing makes the listening line visible at once to a script reading stdout through a pipe,
  // before the process blocks in sigwait.
  std::fflush(stdout);

  int received = 0;
  // Blocks until SIGINT or SIGTERM arrives; which of the two it was is not used.
  sigwait(&signals, &received);
  std::string won = "won:";
  // With no task won the line is just "won:".
  for (const int id : platform.WonTaskIds()) won += " " + std::to_string(id);
  std::printf("%s\n", won.c_str());
  if (!misbehaviours.empty()) {
    std::string met = "misbehaved:";
    // Every step is listed in kAllSteps order, including those with zero, e.g. "misbehaved: login
    // 0 clock 0 list 3 ...".
    for (const auto step : velkor::fake::kAllSteps) {
      met += " " + std::string(velkor::fake::StepName(step)) + " " + std::to_string(platform.MisbehavedRequests(step));
    }
    std::printf("%s\n", met.c_str());
  }
  if (!platform.ForeignBaseUrl().empty()) std::printf("foreign site requests: %zu\n", platform.ForeignRequests().size());
  std::printf("velkor-fake-platform: stopping\n");
  // Returning destroys publisher, platform and log in that order, the reverse of their
  // declaration.
  return 0;
}
