// SPDX-License-Identifier: MIT
// The metrics server on 127.0.0.1: /metrics answers with the provider's snapshot in the
// Prometheus text, everything else with 404, and a stop frees the port.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>

#include "support/KnownSnapshot.h"
#include "statistics/MetricsServer.h"
#include "statistics/PrometheusText.h"

namespace velkor::statistics {
namespace {

TEST(MetricsServerTest, ServesTheCurrentSnapshotAtMetrics) {
  std::atomic<int> asked{0};
  // The counter is atomic because the provider may run on a thread other than the test's.
  MetricsServer server([&asked] {
    Snapshot s = velkor::testing::KnownSnapshot();
    s.polls = static_cast<std::uint64_t>(++asked);
    return s;
  });
  // Port 0 asks the system for a free port; Start reports the one actually bound.
  const ServerStart started = server.Start("127.0.0.1", 0);
  ASSERT_TRUE(started.ok) << started.error;
  ASSERT_GT(started.port, 0);

  httplib::Client client("127.0.0.1", started.port);
  // The i-th request must see polls == i, showing the snapshot is taken per request rather than
  // once at start.
  for (int i = 1; i <= 2; ++i) {
    const auto response = client.Get("/metrics");
    ASSERT_TRUE(response) << httplib::to_string(response.error());
    EXPECT_EQ(response->status, 200);
    // This is the Prometheus text exposition content type, matched exactly.
    EXPECT_EQ(response->get_header_value("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
    Snapshot expected = velkor::testing::KnownSnapshot();
    expected.polls = static_cast<std::uint64_t>(i);
    EXPECT_EQ(response->body, PrometheusText(expected));
  }
}

TEST(MetricsServerTest, AnswersEverythingElseWithNotFound) {
  MetricsServer server([] { return Snapshot{}; });
  const ServerStart started = server.Start("127.0.0.1", 0);
  ASSERT_TRUE(started.ok) << started.error;
  httplib::Client client("127.0.0.1", started.port);
  // Only the exact path answers: a trailing slash, an added suffix or different capitals all give
  // 404.
  for (const char* path : {"/", "/metrics/", "/metricsx", "/Metrics", "/favicon.ico"}) {
    const auto response = client.Get(path);
    ASSERT_TRUE(response) << path;
    EXPECT_EQ(response->status, 404) << path;
  }
  // POST and PUT to /metrics also give 404, so only GET is served.
  const auto posted = client.Post("/metrics", "x", "text/plain");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 404);
  const auto put = client.Put("/metrics", "x", "text/plain");
  ASSERT_TRUE(put);
  EXPECT_EQ(put->status, 404);
}

TEST(MetricsServerTest, StopFreesThePortAndASecondServerOnItFails) {
  MetricsServer first([] { return Snapshot{}; });
  const ServerStart started = first.Start("127.0.0.1", 0);
  ASSERT_TRUE(started.ok) << started.error;

  MetricsServer second([] { return Snapshot{}; });
  // Binding a port already in use fails, and the message names host and port.
  const ServerStart refused = second.Start("127.0.0.1", started.port);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error,
            "无法在 127.0.0.1:" + std::to_string(started.port) + " 上监听统计服务（地址不可用或端口已被占用）");

  // A second Start on a running server is refused even with port 0.
  const ServerStart again = first.Start("127.0.0.1", 0);
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.error, "统计服务已经在运行");

  first.Stop();
  httplib::Client client("127.0.0.1", started.port);
  // Bounds how long the request after Stop may wait before it fails.
  client.set_connection_timeout(2, 0);
  EXPECT_FALSE(client.Get("/metrics"));

  // Another server can take the freed port, showing Stop closed the listening socket.
  const ServerStart taken = second.Start("127.0.0.1", started.port);
  ASSERT_TRUE(taken.ok) << taken.error;
  EXPECT_EQ(taken.port, started.port);
  EXPECT_TRUE(client.Get("/metrics"));
  // The server is already stopped, so this call must return without effect.
  first.Stop();  // a second stop does nothing
}

// A stop right after the start must not be lost before the server's thread is listening.
TEST(MetricsServerTest, StopRightAfterStartEnds) {
  // Fifty repetitions raise the chance of hitting the start/stop race; the test passes by
  // finishing rather than hanging.
  for (int i = 0; i < 50; ++i) {
    MetricsServer server([] { return Snapshot{}; });
    const ServerStart started = server.Start("127.0.0.1", 0);
    ASSERT_TRUE(started.ok) << started.error;
    server.Stop();
  }
}

TEST(MetricsServerTest, AnUnknownHostIsReported) {
  MetricsServer server([] { return Snapshot{}; });
  // The reserved .invalid domain never resolves, and the message for it carries no port, unlike
  // the port-in-use message.
  const ServerStart started = server.Start("no-such-host.invalid", 0);
  EXPECT_FALSE(started.ok);
  EXPECT_EQ(started.error, "无法在 no-such-host.invalid 上监听统计服务（地址不可用）");
}

}  // namespace
}  // namespace velkor::statistics
