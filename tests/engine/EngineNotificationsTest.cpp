// SPDX-License-Identifier: MIT
// The real engine against the fake platform, its events posted through the real channels
// to the local receivers: a webhook endpoint and an SMTP server (aiosmtpd), both on
// 127.0.0.1 with ephemeral ports.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EngineRun.h"
#include "engine/NotifyingEvents.h"
#include "notify/Channels.h"
#include "tools/fake-platform/FakePlatform.h"
#include "tools/notify-receiver/WebhookReceiver.h"
#ifndef _WIN32
#include "tools/notify-receiver/SmtpReceiver.h"  // a Linux process (Python's aiosmtpd)
#endif

namespace velkor::engine::testing {
namespace {

using fake::Answer;
using fake::FakePlatform;
using Kind = RecordingEvents::Kind;
using Clock = std::chrono::steady_clock;

// Upper bound for every wait on the engine, the receivers and the fake platform in these tests.
constexpr auto kBound = 10s;
// The list page the runs poll, built from the same area 1, zone 0 and date 2010-6-21 that Scanning
// and the pinned config.today use.
const std::string kList = FakePlatform::ListTarget(1, 0, "2010621");

// Credentials the SMTP receiver demands and the mail channel is given, so the mail test also
// checks that the login arrives.
constexpr char kMailUser[] = "grabber@example.com";
constexpr char kMailPassword[] = "s3cret-pa55";

// Every task gets the same deposit and publish time, which the expected webhook bodies and mail
// texts repeat word for word.
fake::TaskSpec Task(const char* order, const char* publisher) {
  fake::TaskSpec task;
  task.orderNumber = order;
  task.publisher = publisher;
  task.deposit = "12.50";
  task.publishTime = "2010-6-21 9:05:00";
  return task;
}

// The bodies of the webhook's requests, in order of arrival.
std::vector<std::string> Bodies(const receiver::WebhookReceiver& receiver) {
  std::vector<std::string> bodies;
  for (const auto& r : receiver.Requests()) bodies.push_back(r.body);
  return bodies;
}

// The engine behind events that notify through the channels the settings name.
class NotifiedEngine {
 public:
  // Routes the engine's events through NotifyingEvents into the real channels; any line the
  // notifier reports as a failure lands in m_failures under m_mutex, since failures() reads it
  // from the test thread. unreachableAfter defaults to five minutes, so only a test that passes
  // its own threshold reaches the unreachable notice.
  NotifiedEngine(const FakePlatform& platform, settings::Settings s, const notify::NotifySettings& channels,
                 const notify::ChannelOptions& options, std::chrono::milliseconds unreachableAfter = 5min)
      : m_settings(std::move(s)) {
    std::filesystem::create_directories(m_dir.path() / "LOG");
    m_notifying =
        std::make_unique<NotifyingEvents>(m_events,
                                          notify::MakeNotifier(
                                              channels, [this](const std::string& line) { Failure(line); }, options),
                                          unreachableAfter);
    EngineConfig config;
    config.baseUrl = platform.baseUrl();
    config.runDirectory = m_dir.path();
    // A one-second request time-out, far shorter than EngineRun's, so a failing or silent platform
    // turns into failures quickly.
    config.request.timeout = 1s;
    config.pacing.throttlePause = 20ms;
    config.pacing.idlePassPause = 5ms;
    config.pacing.failureBackOff = {50ms, 100ms};
    // Pinned to the date in kList and in the tasks' publish times.
    config.today = [] { return grabbing::LocalDate{2010, 6, 21}; };
    m_engine = std::make_unique<Engine>(*m_notifying, m_settings, std::move(config), m_clock);
    m_engine->LoadPublisherHistory();
  }
  // The engine goes first, before the notifier and settings it holds references to.
  ~NotifiedEngine() { m_engine.reset(); }

  StartStop& work() { return m_engine->work(); }
  RecordingEvents& events() { return m_events; }
  NotifyingEvents& notifying() { return *m_notifying; }
  // Ends the notifier (its threads, whatever its receivers do).
  void EndNotifier() { m_notifying.reset(); }

  // Polls every millisecond; false if the work still runs once the timeout has passed.
  bool WaitIdle(std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    while (m_engine->work().IsWorkRunning()) {
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  // Returns a copy taken under the lock, so the caller never reads while a notifier thread
  // appends.
  std::vector<std::string> failures() const {
    std::lock_guard lock(m_mutex);
    return m_failures;
  }

 private:
  void Failure(const std::string& line) {
    std::lock_guard lock(m_mutex);
    m_failures.push_back(line);
  }

  velkor::testing::TempDir m_dir;
  RecordingEvents m_events;
  LiveSettings m_settings;
  velkor::testing::RecordingClockSetter m_clock;
  mutable std::mutex m_mutex;
  std::vector<std::string> m_failures;
  std::unique_ptr<NotifyingEvents> m_notifying;
  std::unique_ptr<Engine> m_engine;
};

class EngineNotificationsTest : public ::testing::Test {
 protected:
  // A receiver that cannot start aborts the test before any engine is built.
  void SetUp() override { ASSERT_TRUE(m_webhook.Start()); }

  notify::NotifySettings WebhookOnly() const {
    notify::NotifySettings s;
    s.webhookUrl = m_webhook.Url("/hook");
    return s;
  }

  // The webhook's requests that came for the given event, in order.
  std::vector<std::string> BodiesOf(const std::string& event) const {
    std::vector<std::string> out;
    for (const std::string& body : Bodies(m_webhook))
      if (body.rfind("{\"event\":\"" + event + "\"", 0) == 0) out.push_back(body);
    return out;
  }

  FakePlatform m_platform;
  receiver::WebhookReceiver m_webhook;
  velkor::testing::TempDir m_mailDir;
};

// The SMTP receiver is the build machine's (Python's aiosmtpd): the Windows build runs
// the cases of the webhook only.
#ifndef _WIN32
TEST_F(EngineNotificationsTest, AWonTaskArrivesAsAWebhookPostAndAsAMailThenTheReachedTarget) {
  // A missing receiver fails the test rather than skipping it, so the mail path is never left
  // untested unnoticed.
  if (!receiver::SmtpReceiver::Installed()) GTEST_FAIL() << "python3-aiosmtpd is missing: run scripts/install-deps";
  // STARTTLS with the same credentials the channel sends; the mail must later show tls true and
  // the user in its auth.
  receiver::SmtpReceiver smtp({receiver::SmtpSecurity::StartTls, kMailUser, kMailPassword, "", m_mailDir.path(), 0});
  std::string error;
  ASSERT_TRUE(smtp.Start(&error)) << error;

  m_platform.AddTask(Task("VK20100621", "张三"));
  notify::NotifySettings channels = WebhookOnly();
  channels.webhookHeader = "Authorization: Bearer t0k3n";
  channels.mailServer = smtp.Url();
  channels.mailUser = kMailUser;
  channels.mailPassword = kMailPassword;
  channels.mailRecipients = "phone@example.org";
  notify::ChannelOptions options;
  // The receiver's own certificate serves as the CA file, so the STARTTLS handshake is accepted.
  options.caInfoFile = smtp.certificateFile().string();
  // Target 1: the one won task reaches the target, so a second notification, target_reached,
  // follows the won one on each channel.
  NotifiedEngine run(m_platform, Scanning("1"), channels, options);
  run.work().OnStartClicked();
  ASSERT_TRUE(run.WaitIdle(kBound));
  ASSERT_EQ(m_platform.WonTaskIds().size(), 1u);

  ASSERT_TRUE(m_webhook.WaitForRequests(2, kBound));
  const auto requests = m_webhook.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/hook");
  EXPECT_EQ(requests[0].Header("Authorization"), "Bearer t0k3n");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/json; charset=utf-8");
  const auto won = run.events().CallsOf(Kind::Won);
  ASSERT_EQ(won.size(), 1u);
  // The reaction time differs from run to run, so it is read from the recorded Won event and
  // expected both in reaction_ms and in the text.
  const std::string reaction = std::to_string(won[0].reaction.count());
  EXPECT_EQ(requests[0].body,
            "{\"event\":\"won\",\"order\":\"VK20100621\",\"publisher\":\"张三\",\"deposit\":\"12.50\","
            "\"published\":\"2010-6-21 9:05:00\",\"reaction_ms\":" +
                reaction +
                ",\"text\":\"抢到任务：订单号 VK20100621，发布人 张三，担保金 12.50 元，发布时间 2010-6-21 9:05:00，"
                "用时 " +
                reaction + " 毫秒。\"}");
  EXPECT_EQ(requests[1].body, "{\"event\":\"target_reached\",\"text\":\"已达到设定的任务数，自动停止扫描。\"}");

  ASSERT_TRUE(smtp.WaitForMail(2, kBound));
  const auto mail = smtp.Mail();
  ASSERT_EQ(mail.size(), 2u);
  EXPECT_TRUE(mail[0].tls);
  EXPECT_NE(mail[0].auth.find(kMailUser), std::string::npos) << mail[0].auth;
  EXPECT_EQ(mail[0].recipients, std::vector<std::string>{"phone@example.org"});
  EXPECT_EQ(mail[0].subject, "维柯抢任务：抢到任务 订单号 VK20100621");
  EXPECT_NE(mail[0].body.find("发布人 张三"), std::string::npos) << mail[0].body;
  EXPECT_EQ(mail[0].defects, "");
  EXPECT_EQ(mail[1].subject, "维柯抢任务：已达到任务数，自动停止");
  EXPECT_TRUE(run.failures().empty()) << run.failures().front();
}
#endif  // _WIN32

TEST_F(EngineNotificationsTest, AnAcceptWithoutAnswerArrivesAsUnknown) {
  fake::TaskSpec task = Task("VK00000077", "seller");
  task.acceptPath = "k_jieshou.asp?id=77";
  m_platform.Script(kList, Answer{200, fake::RenderListPage({task})});
  Answer never = Answer::Html("");
  // The second list answer is delayed by a minute, far beyond kBound.
  never.delay = 60s;
  m_platform.Script(kList, never);
  // The accept gets an empty answer, which comes out as the unknown event rather than a win or a
  // refusal.
  m_platform.Script("/platform/k_jieshou.asp?id=77", Answer::Empty());
  NotifiedEngine run(m_platform, Scanning(), WebhookOnly(), {});
  run.work().OnStartClicked();
  ASSERT_TRUE(m_webhook.WaitForRequests(1, kBound));
  // Stopped only after the notification came, so the run cannot end before the unknown outcome is
  // sent.
  run.work().RequestStop();
  ASSERT_TRUE(run.WaitIdle(kBound));
  EXPECT_EQ(Bodies(m_webhook),
            std::vector<std::string>{"{\"event\":\"unknown\",\"order\":\"VK00000077\",\"publisher\":\"seller\","
                                     "\"deposit\":\"12.50\",\"published\":\"2010-6-21 9:05:00\",\"text\":\""
                                     "接手请求没有得到回答，不知是否抢到：订单号 VK00000077，发布人 seller。"
                                     "请到平台查看。\"}"});
}

TEST_F(EngineNotificationsTest, AUserRefusedByThePlatformArrivesWithThePlatformsWords) {
  // Target 5 is far from reached, so the stop the body reports comes from the refusal; the
  // platform's reason is quoted in the text.
  m_platform.AddTask(Task("VK00000078", "seller"), fake::AcceptOutcome::Refused);
  NotifiedEngine run(m_platform, Scanning("5"), WebhookOnly(), {});
  run.work().OnStartClicked();
  ASSERT_TRUE(run.WaitIdle(kBound));
  // The POST may arrive after the work is idle, since notifications leave on the notifier's own
  // threads.
  ASSERT_TRUE(m_webhook.WaitForRequests(1, kBound));
  EXPECT_EQ(Bodies(m_webhook),
            std::vector<std::string>{"{\"event\":\"refused\",\"text\":\"平台拒绝了您的请求，已自动停止扫描。"
                                     "平台的说明：对不起，您的等级积分小于此任务要求的积分，不能接手此任务！\"}"});
}

// The list pages fail for longer than the set time: the user hears of it while the
// platform is still silent, and again once it answers.
TEST_F(EngineNotificationsTest, APlatformSilentForTheSetTimeArrivesAsUnreachableAndItsReturnAsReachable) {
  constexpr auto kUnreachableAfter = 150ms;
  // About three quarters of a second of server errors with the back-off of 50 ms to 100 ms.
  for (int i = 0; i < 8; ++i) m_platform.Script(kList, Answer::Html("<html>Bad Gateway</html>", 502));
  NotifiedEngine run(m_platform, Scanning(), WebhookOnly(), {}, kUnreachableAfter);
  run.work().OnStartClicked();
  ASSERT_TRUE(m_webhook.WaitForRequests(2, kBound));
  run.work().RequestStop();
  ASSERT_TRUE(run.WaitIdle(kBound));
  const auto requests = m_webhook.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // With a 150 ms threshold, less than one whole minute has passed, so the text says 0 minutes.
  EXPECT_EQ(requests[0].body, "{\"event\":\"unreachable\",\"text\":\"已有 0 分钟无法连接平台，程序仍在重试。\"}");
  EXPECT_EQ(requests[1].body, "{\"event\":\"reachable\",\"text\":\"平台已恢复连接，扫描继续。\"}");
  // Told while the platform still failed: before the recovery the engine reported.
  const auto lists = m_platform.RequestsTo(kList);
  ASSERT_GT(lists.size(), 8u);
  // lists[8] is the ninth list request, the first after the eight scripted 502s, and the
  // unreachable POST must have arrived before it.
  EXPECT_LT(requests[0].arrival, lists[8].arrival);
  // One recovery, however many failed polls came before it.
  EXPECT_EQ(run.events().CallsOf(Kind::Reachable).size(), 1u);
}

// The webhook's receiver takes the won task's POST and never answers. The scan goes on
// polling as often as after the receiver answers again, and a Stop still ends the run and
// the notifier at once.
TEST_F(EngineNotificationsTest, AReceiverThatHangsNeverSlowsTheScan) {
  // Enough polls that a scan slowed by the held POST would take visibly longer than afterwards.
  constexpr std::size_t kPolls = 300;
  m_platform.AddTask(Task("VK00000079", "seller"));
  // Hung from the start, so the won task's POST is the one held.
  m_webhook.Hang(true);
  NotifiedEngine run(m_platform, Scanning("9"), WebhookOnly(), {});
  run.work().OnStartClicked();
  ASSERT_TRUE(m_webhook.WaitForHeld(1, kBound));

  const auto pollsWithin = [&] {
    const std::size_t from = m_platform.RequestsTo(kList).size();
    const auto start = Clock::now();
    // Waits for 300 more requests of any kind; at least half must be list polls, which leaves room
    // for other requests.
    const bool polled = m_platform.WaitForRequests(m_platform.Requests().size() + kPolls, kBound);
    EXPECT_TRUE(polled) << "the scan stopped polling";
    EXPECT_GE(m_platform.RequestsTo(kList).size(), from + kPolls / 2);
    return Clock::now() - start;
  };
  const auto whileHanging = pollsWithin();
  // Still exactly one held request: the receiver held the won POST for the whole measurement.
  EXPECT_EQ(m_webhook.HeldCount(), 1) << "the receiver did not hang throughout";
  m_webhook.Hang(false);
  // With the receiver answering again, queued notifications are delivered before the second
  // measurement, so both measurements time polling alone.
  ASSERT_TRUE(run.notifying().Drain(kBound));
  const auto afterwards = pollsWithin();
  // Three times the later time plus 500 ms of slack, so only a scan held back by the hung POST
  // fails this.
  EXPECT_LT(whileHanging, 3 * afterwards + 500ms)
      << "polling while the receiver hung took "
      << std::chrono::duration_cast<std::chrono::milliseconds>(whileHanging).count() << " ms, afterwards "
      << std::chrono::duration_cast<std::chrono::milliseconds>(afterwards).count() << " ms";

  // Hung again: the next notification waits in the receiver while the run is stopped.
  m_webhook.Hang(true);
  // A won notification sent straight to the notifier, with an empty record and a 1 ms reaction,
  // for the hung receiver to hold.
  run.notifying().TaskWon(grabbing::TaskRecord{}, 1ms);
  ASSERT_TRUE(m_webhook.WaitForHeld(1, kBound));
  const auto stop = Clock::now();
  run.work().RequestStop();
  // Stop, idle and the notifier's end together must fit in two seconds, though the receiver still
  // holds a POST.
  ASSERT_TRUE(run.WaitIdle(2s));
  run.EndNotifier();
  EXPECT_LT(Clock::now() - stop, 2s);
}

}  // namespace
}  // namespace velkor::engine::testing
