// SPDX-License-Identifier: MIT
// Polls per second of the real engine behind the window against the same engine behind
// the headless runner, side by side on the same fake platform: the window is the real
// MainWindow with the real QtEngineEvents (offscreen unless QT_QPA_PLATFORM says otherwise),
// shown on the page "抢任务" whose activity log takes the lines; the runner is the real
// cli::TerminalEvents writing to /dev/null. Both go through engine::NotifyingEvents, as in
// the two programs. Smart pacing, one zone, no throttling: the engine polls back to back,
// and every list request gets the row's page.
//
// Rows: a page of N tasks, every one refused by the blacklist (a violet and a black line
// each). A "new" page carries new order numbers at every poll, so that every poll writes 2N
// lines (a rejection is logged once per run); the "same" page is logged on the first pass
// only (4,000 lines at once), later polls walk it in silence. Per run: the polls per second
// over the measured polls after a warm-up (row 1's warm-up fills the log to its cap of
// 20,000 lines), and the first page's time (its list request's arrival to the next one's:
// its walk and its lines).
// Each round runs the runner, then the window, each on a fresh platform, engine and window;
// the figures are the medians over the rounds, and window/runner the median of the rounds'
// ratios. Not a test: bounded, prints, exits 0.
//
//   bench_window_poll_rate [--rounds R] [--row 1|2]... [--side both|runner|window] [--polls P]
//                          (defaults 5, both rows, both sides, the row's own count of polls)
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "app/QtEngineEvents.h"
#include "app/SoundPlayer.h"
#include "app/TrayPort.h"
#include "bench/BenchRun.h"
#include "cli/TerminalEvents.h"
#include "engine/Engine.h"
#include "engine/NotifyingEvents.h"
#include "settings/PasswordStore.h"
#include "text/Encoding.h"
#include "tools/fake-platform/FakePlatform.h"
#include "tools/fake-platform/ListPageTemplate.h"

namespace {

using namespace velkor;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr char kListPath[] = "/platform/taobaoList.asp";
constexpr char kRefusedPublisher[] = "blocked_seller";
constexpr auto kRunBound = 600s;

struct Row {
  const char* name;
  int tasks;
  bool fresh;  // new order numbers on every page
  long warmUp;
  long polls;
};

const Row kRows[] = {
    {"200 refused, new each page", 200, true, 60, 200},
    {"2,000 refused, same page", 2000, false, 5, 100},
};

// The row's list page, rendered once; a fresh page only rewrites the order numbers' digits.
class PageFeed {
 public:
  explicit PageFeed(const Row& row) : m_fresh(row.fresh), m_tasks(row.tasks) {
    std::vector<fake::TaskSpec> tasks;
    for (int i = 0; i < row.tasks; ++i) {
      fake::TaskSpec task;
      task.orderNumber = OrderNumber(i);
      task.publisher = kRefusedPublisher;
      task.linkId = std::to_string(i + 1);
      task.acceptPath = "k_jieshou.asp?id=" + task.linkId;
      tasks.push_back(std::move(task));
    }
    m_page = fake::RenderListPage(tasks);
    for (int i = 0; i < row.tasks; ++i) {
      m_digits.push_back(m_page.find(OrderNumber(i)) + 2);  // after "VK"
    }
  }

  std::string Next() {
    if (m_fresh && m_served > 0) {
      for (int i = 0; i < m_tasks; ++i) {
        const std::string number = OrderNumber(static_cast<long>(m_served) * m_tasks + i);
        std::memcpy(&m_page[m_digits[static_cast<std::size_t>(i)]], number.data() + 2, 8);
      }
    }
    ++m_served;
    return m_page;
  }

 private:
  static std::string OrderNumber(long n) {
    char text[32];
    std::snprintf(text, sizeof text, "VK%08ld", 10000000 + n);
    return text;
  }

  bool m_fresh;
  int m_tasks;
  std::string m_page;
  std::vector<std::size_t> m_digits;
  long m_served = 0;
};

// The fake platform answering every list request with the row's page, and the arrivals of
// those requests. `arrived` is called on the connection's thread with each new count.
class ListPlatform {
 public:
  ListPlatform(const Row& row, std::function<void(std::size_t)> arrived) : m_feed(row), m_arrived(std::move(arrived)) {
    fake::FakePlatformOptions options;
    options.onRequest = [this](const fake::RecordedRequest& request) {
      if (request.Path() != kListPath) return;
      std::size_t count = 0;
      {
        std::lock_guard lock(m_mutex);
        m_arrivals.push_back(Clock::now());
        count = m_arrivals.size();
        m_platform->Script(kListPath, fake::Answer{200, m_feed.Next(), {}, {}, false});
      }
      m_arrived(count);
    };
    m_platform = std::make_unique<fake::FakePlatform>(std::move(options));
  }

  [[nodiscard]] bool listening() const { return m_platform->listening(); }
  [[nodiscard]] std::string baseUrl() const { return m_platform->baseUrl(); }
  [[nodiscard]] std::vector<Clock::time_point> arrivals() const {
    std::lock_guard lock(m_mutex);
    return m_arrivals;
  }

 private:
  PageFeed m_feed;
  std::function<void(std::size_t)> m_arrived;
  mutable std::mutex m_mutex;
  std::vector<Clock::time_point> m_arrivals;
  std::unique_ptr<fake::FakePlatform> m_platform;  // last: its threads call the members above
};

settings::Settings RefusingSettings() {
  settings::Settings s = bench::DemoAccountSettings();
  s.zones = {true, false, false, false};
  s.publisherBlacklist = kRefusedPublisher;
  return s;
}

engine::EngineConfig Config(const std::string& baseUrl, const std::filesystem::path& runDirectory) {
  engine::EngineConfig config;
  config.baseUrl = baseUrl;
  config.runDirectory = runDirectory;
  return config;
}

struct RunDirectory {
  RunDirectory() {
    static int runs = 0;
    path = std::filesystem::temp_directory_path() /
           ("velkor-bench-window-poll-rate-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    std::filesystem::create_directories(path);
  }
  ~RunDirectory() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

struct Figures {
  bool done = false;
  double pollsPerSecond = 0;
  double firstPageMs = 0;
  int logLines = -1;  // the window's activity log at the end
};

Figures FiguresOf(const Row& row, const std::vector<Clock::time_point>& arrivals) {
  Figures f;
  const auto first = static_cast<std::size_t>(row.warmUp);
  const auto last = static_cast<std::size_t>(row.warmUp + row.polls);
  if (arrivals.size() <= last || arrivals.size() < 2) return f;
  f.done = true;
  f.pollsPerSecond = static_cast<double>(row.polls) / std::chrono::duration<double>(arrivals[last] - arrivals[first]).count();
  f.firstPageMs = std::chrono::duration<double, std::milli>(arrivals[1] - arrivals[0]).count();
  return f;
}

// The list requests a run waits for: the measured ones and the one that ends the last.
std::size_t Goal(const Row& row) { return static_cast<std::size_t>(row.warmUp + row.polls + 1); }

Figures RunRunner(const Row& row) {
  std::mutex mutex;
  std::condition_variable reached;
  bool goal = false;
  ListPlatform platform(row, [&](std::size_t count) {
    if (count != Goal(row)) return;
    std::lock_guard lock(mutex);
    goal = true;
    reached.notify_all();
  });
  if (!platform.listening()) return {};
  RunDirectory directory;
  std::ofstream devNull("/dev/null");
  cli::TerminalEvents terminal(devNull, devNull, false);
  engine::NotifyingEvents events(terminal);
  const engine::LiveSettings settings(RefusingSettings());
  bench::NoClockSetter clock;
  engine::Engine engine(events, settings, Config(platform.baseUrl(), directory.path), clock);
  engine.LoadPublisherHistory();
  engine.work().OnStartClicked();
  {
    std::unique_lock lock(mutex);
    reached.wait_for(lock, kRunBound, [&] { return goal; });
  }
  engine.work().RequestStop();
  engine.work().JoinWork();
  return FiguresOf(row, platform.arrivals());
}

// The window's stand-ins for what a refused task never reaches.
class SilentDialogs final : public app::Dialogs {
 public:
  void ShowMessage(const QString& title, const QString& text, Icon) override {
    std::fprintf(stderr, "message box: %s: %s\n", qPrintable(title), qPrintable(text));
  }
  std::optional<QString> ChooseOpenFile(const QString&, const QString&) override { return std::nullopt; }
};
class SilentTray final : public app::TrayPort {
 public:
  void Flash(int) override {}
  void ShowBalloon(const QString&, const QString&, int, int, bool) override {}
  void Remove() override {}
};
class SilentSound final : public app::SoundPlayer {
 public:
  void Play(const QString&) override {}
};

// Typed into the controls, so that the window's own binding fills the live settings.
void FillRefusingSettings(const app::MainWindowForm& form) {
  const settings::Settings s = RefusingSettings();
  const auto show = [](const std::string& gbk) { return QString::fromStdString(text::GbkToUtf8(gbk)); };
  form.userName->setText(show(s.userName));
  form.password->setText(show(s.password));
  form.shopArea->setCurrentIndex(s.shopArea);
  form.zones->item(0)->setCheckState(Qt::Checked);
  form.praiseNowText->setChecked(true);
  form.depositMin->setText(show(s.depositMin));
  form.depositMax->setText(show(s.depositMax));
  form.targetCount->setText(show(s.targetCount));
  form.publisherBlacklist->setText(show(s.publisherBlacklist));
}

// Runs the main thread's events until done() or the bound.
template <class Done>
void RunEventsUntil(Done done, std::chrono::milliseconds bound) {
  const auto end = Clock::now() + bound;
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    if (done() || Clock::now() >= end) loop.quit();
  });
  look.start(2);
  if (!done()) loop.exec();
}

Figures RunWindow(const Row& row) {
  std::atomic<bool> goal{false};
  ListPlatform platform(row, [&](std::size_t count) {
    if (count == Goal(row)) goal = true;
  });
  if (!platform.listening()) return {};
  RunDirectory directory;
  engine::LiveSettings live;
  SilentDialogs dialogs;
  settings::MemoryPasswordStore passwords;
  app::MainWindow window({directory.path / "Configuration.dll", QString::fromStdString(platform.baseUrl()), {}}, live,
                         dialogs, passwords);
  const app::MainWindowForm& form = window.form();
  FillRefusingSettings(form);
  form.tabs->setCurrentIndex(1);  // 抢任务: the activity log in view
  window.show();
  SilentTray tray;
  SilentSound sound;
  Figures f;
  {
    app::QtEngineEvents frontEnd(form, dialogs, tray, sound, directory.path);
    engine::NotifyingEvents events(frontEnd);
    bench::NoClockSetter clock;
    engine::Engine engine(events, live, Config(platform.baseUrl(), directory.path), clock);
    engine.LoadPublisherHistory();
    engine.work().OnStartClicked();  // as the button's click does, on the main thread
    RunEventsUntil([&] { return goal.load(); }, kRunBound);
    engine.work().RequestStop();
    // The work thread's last events need the main thread.
    RunEventsUntil([&] { return !engine.work().IsWorkRunning(); }, kRunBound);
    engine.work().JoinWork();
    f = FiguresOf(row, platform.arrivals());
  }
  f.logLines = form.activityLog->document()->blockCount() - 1;  // the last block is the line being written
  return f;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

enum class Sides { Both, Runner, Window };

int Usage() {
  std::fprintf(stderr,
               "usage: bench_window_poll_rate [--rounds R] [--row 1|2]... [--side both|runner|window] [--polls P]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  std::vector<int> rows;
  Sides sides = Sides::Both;
  long polls = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (arg == "--rounds") {
      rounds = std::atoi(value.c_str());
    } else if (arg == "--row") {
      const int row = std::atoi(value.c_str());
      if (row < 1 || row > static_cast<int>(std::size(kRows))) return Usage();
      rows.push_back(row - 1);
    } else if (arg == "--polls") {
      polls = std::atol(value.c_str());
      if (polls < 1) return Usage();
    } else if (arg == "--side") {
      if (value == "both") sides = Sides::Both;
      else if (value == "runner") sides = Sides::Runner;
      else if (value == "window") sides = Sides::Window;
      else return Usage();
    } else {
      return Usage();
    }
  }
  if (rounds < 1) return Usage();
  if (rows.empty()) {
    for (int r = 0; r < static_cast<int>(std::size(kRows)); ++r) rows.push_back(r);
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);

  std::printf("%-30s %8s %10s %10s %9s %12s %12s %10s\n", "row", "rounds", "runner p/s", "window p/s",
              "win/run", "1st page run", "1st page win", "log lines");
  for (const int r : rows) {
    Row row = kRows[r];
    if (polls > 0) row.polls = polls;
    std::vector<double> runner, window, ratio, runnerFirst, windowFirst;
    int logLines = -1;
    for (int round = 0; round < rounds; ++round) {
      std::optional<Figures> a, b;
      if (sides != Sides::Window) a = RunRunner(row);
      if (sides != Sides::Runner) b = RunWindow(row);
      if ((a && !a->done) || (b && !b->done)) {
        std::fprintf(stderr, "%s: a run did not make its polls within %lld s\n", row.name,
                     static_cast<long long>(kRunBound.count()));
        return 1;
      }
      if (a) runner.push_back(a->pollsPerSecond), runnerFirst.push_back(a->firstPageMs);
      if (b) window.push_back(b->pollsPerSecond), windowFirst.push_back(b->firstPageMs), logLines = b->logLines;
      if (a && b) ratio.push_back(b->pollsPerSecond / a->pollsPerSecond);
    }
    std::printf("%-30s %8d %10.1f %10.2f %9.4f %10.1fms %10.1fms %10d\n", row.name, rounds, Median(runner),
                Median(window), Median(ratio), Median(runnerFirst), Median(windowFirst), logLines);
    std::fflush(stdout);
  }
  return 0;
}
