// SPDX-License-Identifier: MIT
#include "notify/DesktopChannel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "FakeNotificationService.h"
#include "support/PrivateBus.h"
#include "support/TempDir.h"

// Desktop notifications over a private bus of the test's own, never the user's session.
namespace velkor::notify {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Outcome = DeliveryResult::Outcome;
using testing::FakeNotificationService;

// Each test gets its own dbus-daemon under a temporary directory. The test is skipped when
// dbus-daemon is missing.
class DesktopChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!velkor::testing::PrivateBus::Installed()) GTEST_SKIP() << "dbus-daemon is not installed";
    // m_bus is declared after m_dir, so the bus is destroyed before its directory is removed.
    m_bus = std::make_unique<velkor::testing::PrivateBus>(m_dir.path());
    ASSERT_TRUE(m_bus->started());
  }

  // busTimeout bounds each call the channel makes on the bus; tests that need a quick give-up pass
  // a shorter one.
  ChannelOptions Options(std::chrono::milliseconds busTimeout = 5s) const {
    ChannelOptions options;
    options.sessionBusAddress = m_bus->address();
    options.busTimeout = busTimeout;
    return options;
  }

  velkor::testing::TempDir m_dir;
  std::unique_ptr<velkor::testing::PrivateBus> m_bus;
};

// Beyond the text, this checks the hints the channel sends: the desktop entry, urgency, and
// expiry.
TEST_F(DesktopChannelTest, ShowsTheNotificationThroughTheService) {
  const FakeNotificationService service(m_bus->address(), {});
  ASSERT_TRUE(service.ready());
  DesktopChannel channel(Options());
  const Notification won = MakeWon(TaskFacts{"A1001", "张三", "12.50", "2024-5-3 12:00:01"}, 183ms);
  const DeliveryResult result = channel.Deliver(won, {});
  ASSERT_EQ(result.outcome, Outcome::Delivered) << result.error;
  const auto received = service.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].appName, "维柯抢任务");
  EXPECT_EQ(received[0].summary, "维柯抢任务：抢到任务");
  EXPECT_EQ(received[0].body, won.text);
  EXPECT_EQ(received[0].desktopEntry, "velkor-grabber");
  // In the freedesktop notification spec, urgency 2 is critical; a won task is sent at that level.
  EXPECT_EQ(received[0].urgency, 2);
  // An expire timeout of -1 leaves the expiry to the server's default.
  EXPECT_EQ(received[0].expireTimeout, -1);
}

// The loop runs once against a service that does not announce body markup and once against one
// that does. Escaping is expected only in the second run.
TEST_F(DesktopChannelTest, PageTextNeverBecomesMarkup) {
  const Notification refused = MakeRefusedByPlatform("<b>等级</b> & <a href='x'>y</a>");
  for (const bool markup : {false, true}) {
    const FakeNotificationService service(m_bus->address(), {.bodyMarkup = markup});
    ASSERT_TRUE(service.ready());
    DesktopChannel channel(Options());
    ASSERT_TRUE(channel.Deliver(refused, {}));
    ASSERT_EQ(service.received().size(), 1u);
    const std::string body = service.received()[0].body;
    if (markup) {
      // With markup, no raw '<' may survive. Angle brackets, ampersand and apostrophe must all
      // appear as entities.
      EXPECT_EQ(body.find('<'), std::string::npos) << body;
      EXPECT_NE(body.find("&lt;b&gt;等级&lt;/b&gt; &amp; &lt;a href=&apos;x&apos;&gt;"), std::string::npos) << body;
    } else {
      EXPECT_EQ(body, refused.text);
    }
  }
}

// With nothing owning the notification name, delivery is refused in under a second with one fixed
// message, with no waiting or retrying.
TEST_F(DesktopChannelTest, ABusWithoutTheServiceFailsOnceAndAtOnce) {
  DesktopChannel channel(Options());
  const auto start = Clock::now();
  const DeliveryResult result = channel.Deliver(MakeTest(), {});
  EXPECT_LT(Clock::now() - start, 1s);
  EXPECT_EQ(result.outcome, Outcome::Refused);
  EXPECT_EQ(result.error, "桌面没有通知服务");
}

// The silent service takes the call but never replies. With a 300 ms timeout the call ends within
// 1500 ms, and exactly one received call shows it was not retried.
TEST_F(DesktopChannelTest, AServiceThatNeverAnswersCostsNoMoreThanTheTimeOut) {
  const FakeNotificationService service(m_bus->address(), {.silent = true});
  ASSERT_TRUE(service.ready());
  DesktopChannel channel(Options(300ms));
  const auto start = Clock::now();
  const DeliveryResult result = channel.Deliver(MakeTest(), {});
  EXPECT_LT(Clock::now() - start, 1500ms);
  EXPECT_EQ(result.outcome, Outcome::Refused);
  EXPECT_EQ(service.received().size(), 1u);
}

// The 10 s bus timeout would be far too long, so only the stop from the other thread can explain
// an end within 2 s with outcome Stopped.
TEST_F(DesktopChannelTest, AStopEndsAWaitForTheServiceAtOnce) {
  const FakeNotificationService service(m_bus->address(), {.silent = true});
  ASSERT_TRUE(service.ready());
  DesktopChannel channel(Options(10s));
  std::stop_source stop;
  const auto start = Clock::now();
  std::thread stopper([&] {
    // Stop once the call is with the service.
    EXPECT_TRUE(service.WaitForReceived(1, 5s));
    stop.request_stop();
  });
  const DeliveryResult result = channel.Deliver(MakeTest(), stop.get_token());
  stopper.join();
  EXPECT_LT(Clock::now() - start, 2s);
  EXPECT_EQ(result.outcome, Outcome::Stopped);
}

TEST(DesktopChannel, ADeadBusAddressFailsAtOnce) {
  velkor::testing::TempDir dir;
  ChannelOptions options;
  // Nothing listens at this path inside an empty temporary directory, so the connection fails
  // without waiting for any timeout.
  options.sessionBusAddress = "unix:path=" + (dir.path() / "no-bus").string();
  DesktopChannel channel(options);
  const auto start = Clock::now();
  const DeliveryResult result = channel.Deliver(MakeTest(), {});
  EXPECT_LT(Clock::now() - start, 500ms);
  EXPECT_EQ(result.outcome, Outcome::Refused);
  EXPECT_NE(result.error.find("连接不上桌面会话总线"), std::string::npos) << result.error;
}

// This changes the environment of the whole test process. With no address in the options, no
// DBUS_SESSION_BUS_ADDRESS, and an empty runtime directory, there is no session bus to find.
TEST(DesktopChannel, WithoutASessionBusItSaysSo) {
  velkor::testing::TempDir runtime;
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  DesktopChannel channel(ChannelOptions{});
  const DeliveryResult result = channel.Deliver(MakeTest(), {});
  EXPECT_EQ(result.outcome, Outcome::Refused);
  EXPECT_EQ(result.error, "没有桌面会话（找不到 D-Bus 会话总线）");
}

}  // namespace
}  // namespace velkor::notify
