// SPDX-License-Identifier: MIT
// The run's figures: --stats lines, the summary that ends every run, and --metrics,
// checked against what the fake platform saw.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "HeadlessRunFixture.h"

namespace velkor::cli {
namespace {

using namespace std::chrono_literals;

constexpr char kListPath[] = "/platform/taobaoList.asp";
constexpr char kPeriodicLine[] = "velkor-grab: 统计：运行 ";
constexpr char kFinalLine[] = "velkor-grab: 本次统计：运行 ";

std::size_t Count(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// The line of text that begins with `head`, up to its line end.
std::string LineStartingWith(const std::string& text, const std::string& head) {
  const std::size_t at = text.find(head);
  if (at == std::string::npos) return {};
  return text.substr(at, text.find('\n', at) - at);
}

// The last line of text that begins with `head`.
std::string LastLineStartingWith(const std::string& text, const std::string& head) {
  const std::size_t at = text.rfind(head);
  if (at == std::string::npos) return {};
  return text.substr(at, text.find('\n', at) - at);
}

// The polls a summary line counts, or nothing.
std::optional<std::uint64_t> PollsIn(const std::string& line) {
  std::smatch match;
  if (!std::regex_search(line, match, std::regex(" \\| 轮询 ([0-9]+)次 "))) return std::nullopt;
  return std::stoull(match[1].str());
}

// The value of an unlabelled sample in the Prometheus text, or nothing.
std::optional<double> Sample(const std::string& metrics, const std::string& name) {
  std::smatch match;
  if (!std::regex_search(metrics, match, std::regex("(^|\n)" + name + " ([0-9.e+]+)\n"))) return std::nullopt;
  return std::stod(match[2].str());
}

// A socket listening on 127.0.0.1, holding a port that nobody else can bind.
class TakenPort {
 public:
  TakenPort() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(m_fd, 1) == 0 && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      m_port = ntohs(address.sin_port);
    }
  }
  ~TakenPort() {
    if (m_fd >= 0) ::close(m_fd);
  }
  TakenPort(const TakenPort&) = delete;
  TakenPort& operator=(const TakenPort&) = delete;
  [[nodiscard]] int port() const { return m_port; }

 private:
  int m_fd;
  int m_port = 0;
};

TEST_F(HeadlessRunTest, StatsPrintsASummaryLineEveryIntervalAndOneAtTheEnd) {
  auto s = Saved("demo");
  s.targetCount = "5";
  SaveConfiguration(s);
  // The fourth list page is the throttle page, after which the scan waits a minute (fixed
  // pacing): stopped there, no list request is in flight and every one sent is counted.
  m_platform.SetThrottle(fake::ThrottleLimit{3, 60s, 0ms});
  m_config.pacing.perDelaySecond = 1s;
  RunnerOptions options;
  options.pacing = PacingChoice{PacingMode::Fixed, "60"};
  options.statsEvery = 30ms;
  // Until the lines show the throttle page: the login comes first, with nothing to count.
  EXPECT_EQ(Run(options, StopWhen([&] {
                  const std::string err = m_err.str();
                  return Count(err, kPeriodicLine) >= 3 &&
                         LastLineStartingWith(err, kPeriodicLine).find(" | 限流页 1 ") != std::string::npos;
                })),
            kExitWorkEnded);
  const std::string err = m_err.str();
  EXPECT_GE(Count(err, kPeriodicLine), 3u) << err;
  const std::optional<std::uint64_t> lastPeriodic = PollsIn(LastLineStartingWith(err, kPeriodicLine));
  EXPECT_GT(lastPeriodic, 0u) << err;
  // One summary ends the run, after the last periodic line, with every poll the platform saw.
  EXPECT_EQ(Count(err, kFinalLine), 1u) << err;
  EXPECT_GT(err.find(kFinalLine), err.rfind(kPeriodicLine)) << err;
  const std::optional<std::uint64_t> atEnd = PollsIn(LineStartingWith(err, kFinalLine));
  EXPECT_EQ(atEnd, m_platform.RequestsTo(kListPath).size()) << err;
  EXPECT_GE(atEnd, lastPeriodic) << err;
}

TEST_F(HeadlessRunTest, EveryRunEndsWithASummaryOfWhatThePlatformSaw) {
  fake::TaskSpec task;
  task.publisher = "seller";
  m_platform.AddTask(task);
  SaveConfiguration(Saved("demo"));
  EXPECT_EQ(Run({}), kExitWorkEnded);
  const std::string summary = LineStartingWith(m_err.str(), kFinalLine);
  ASSERT_NE(summary, "") << m_err.str();
  const std::size_t lists = m_platform.RequestsTo(kListPath).size();
  ASSERT_GE(lists, 1u);
  EXPECT_NE(summary.find(" | 轮询 " + std::to_string(lists) + "次 "), std::string::npos) << summary;
  EXPECT_NE(summary.find(" 抢到 1 "), std::string::npos) << summary;
  EXPECT_EQ(m_err.str().find(kPeriodicLine), std::string::npos);  // no --stats: no periodic lines

  // A run that never got past the login ends with one as well.
  m_err.Clear();
  SaveConfiguration(Saved("nobody"));
  EXPECT_EQ(Run({}), kExitLoginFailed);
  EXPECT_NE(LineStartingWith(m_err.str(), kFinalLine).find(" | 轮询 0次 "), std::string::npos) << m_err.str();
}

// The scan meets the throttle page at its fourth list page and waits a minute (fixed
// pacing): the counters stand still while the test reads them.
TEST_F(HeadlessRunTest, MetricsServeTheRunsCountersWhileItRuns) {
  auto s = Saved("demo");
  s.targetCount = "5";
  SaveConfiguration(s);
  m_platform.SetThrottle(fake::ThrottleLimit{3, 60s, 0ms});
  m_config.pacing.perDelaySecond = 1s;
  RunnerOptions options;
  options.pacing = PacingChoice{PacingMode::Fixed, "60"};
  options.metrics = MetricsAddress{"127.0.0.1", 0};

  std::optional<httplib::Client> client;
  std::string scraped;
  const StopRequestWait waitForStop = StopWhen([&] {
    if (!client) {
      const std::smatch port = [&] {
        std::smatch m;
        const std::string err = m_err.str();
        std::regex_search(err, m, std::regex("统计数据：http://127\\.0\\.0\\.1:([0-9]+)/metrics"));
        return m;
      }();
      if (port.empty()) return false;
      client.emplace("127.0.0.1", std::stoi(port[1].str()));
      client->set_read_timeout(2, 0);
    }
    const auto response = client->Get("/metrics");
    if (!response || response->status != 200) return false;
    if (Sample(response->body, "velkor_throttle_pages_total").value_or(0) < 1) return false;
    const auto settled = client->Get("/metrics");  // the poll that brought the throttle page is counted by now
    if (!settled) return false;
    scraped = settled->body;
    return true;
  });
  EXPECT_EQ(Run(options, waitForStop), kExitWorkEnded);
  ASSERT_NE(scraped, "") << m_err.str();

  // Once the run has ended, the platform has seen exactly the list requests served as polls.
  const std::size_t lists = m_platform.RequestsTo(kListPath).size();
  EXPECT_GE(lists, 4u);
  EXPECT_EQ(Sample(scraped, "velkor_polls_total"), static_cast<double>(lists)) << scraped;
  EXPECT_EQ(Sample(scraped, "velkor_throttle_pages_total"), 1.0) << scraped;
  EXPECT_NE(LineStartingWith(m_err.str(), kFinalLine).find(" | 轮询 " + std::to_string(lists) + "次 "),
            std::string::npos)
      << m_err.str();
  // Served for the run only.
  client->set_connection_timeout(1, 0);
  EXPECT_FALSE(client->Get("/metrics"));
}

// A run that reaches its target says so to the fleet's Prometheus: the final figures stay
// served until one scrape has read them, then the runner ends without waiting longer.
TEST_F(HeadlessRunTest, ARunAtItsTargetServesItsEndToOneMoreScrape) {
  m_platform.AddTask(fake::TaskSpec{});
  SaveConfiguration(Saved("demo"));
  RunnerOptions options;
  options.metrics = MetricsAddress{"127.0.0.1", 0};
  options.finalScrapeWait = 20s;
  std::string finalScrape;
  std::thread scraper([&] {
    const auto end = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < end) {
      const std::string err = m_err.str();
      std::smatch port;
      if (err.find("直到被读取一次") != std::string::npos &&
          std::regex_search(err, port, std::regex("统计数据：http://127\\.0\\.0\\.1:([0-9]+)/metrics"))) {
        httplib::Client client("127.0.0.1", std::stoi(port[1].str()));
        if (const auto response = client.Get("/metrics")) finalScrape = response->body;
        return;
      }
      std::this_thread::sleep_for(5ms);
    }
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(Run(options), kExitWorkEnded);
  const auto took = std::chrono::steady_clock::now() - started;
  scraper.join();
  EXPECT_EQ(Sample(finalScrape, "velkor_target_reached"), 1.0) << m_err.str() << finalScrape;
  EXPECT_EQ(Sample(finalScrape, "velkor_working"), 0.0) << finalScrape;
  EXPECT_NE(finalScrape.find("velkor_accept_outcomes_total{outcome=\"won\"} 1\n"), std::string::npos) << finalScrape;
  EXPECT_LT(took, 10s) << "the runner waited for its bound, not for the scrape";
}

TEST_F(HeadlessRunTest, AMetricsPortThatCannotBeHadEndsTheRunBeforeAnythingIsSent) {
  SaveConfiguration(Saved("demo"));
  const TakenPort taken;
  ASSERT_NE(taken.port(), 0);
  RunnerOptions options;
  options.metrics = MetricsAddress{"127.0.0.1", taken.port()};
  EXPECT_EQ(Run(options), kExitUsage);
  EXPECT_NE(m_err.str().find("无法在 127.0.0.1:" + std::to_string(taken.port()) + " 上监听"), std::string::npos)
      << m_err.str();
  EXPECT_TRUE(m_platform.Requests().empty());
}

TEST_F(VelkorGrabRun, BadOptionValuesExitTwoBeforeAnythingIsSent) {
  SaveConfiguration(Saved("demo"));
  const TakenPort taken;
  ASSERT_NE(taken.port(), 0);
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const std::vector<Case> cases = {
      {{"--metrics", "127.0.0.1:" + std::to_string(taken.port())}, "上监听统计服务"},
      {{"--metrics", "nowhere"}, "缺少端口"},
      {{"--stats", "0"}, "1 到 86400"},
      {{"--pacing", "fast"}, "--pacing 只能是"},
      {{"--delay", "5", "--pacing", "smart"}, "只能给一次"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    auto program = Start(c.args);
    const std::optional<int> status = program->WaitForExit(5s);
    ASSERT_TRUE(status) << "still running";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), kExitUsage);
    const std::string err = ReadFile(m_dir.path() / "err");
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
    EXPECT_TRUE(m_platform.Requests().empty());
  }
}

}  // namespace
}  // namespace velkor::cli
