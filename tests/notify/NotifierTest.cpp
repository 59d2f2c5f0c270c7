// SPDX-License-Identifier: MIT
#include "notify/Notifier.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "notify/NotificationJson.h"
#include "notify/WebhookChannel.h"
#include "tools/notify-receiver/WebhookReceiver.h"

namespace velkor::notify {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Outcome = DeliveryResult::Outcome;

// The lines a notifier reports, collected for the test.
class Reports {
 public:
  // Returns a callback that appends each line under the mutex and wakes WaitFor. The lambda
  // captures this, so the Reports must outlive every notifier that holds the sink.
  FailureReport Sink() {
    return [this](const std::string& line) {
      {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(line);
      }
      // The notification comes after the lock is released, so a woken waiter can take the mutex at
      // once.
      m_changed.notify_all();
    };
  }
  // Returns true once at least count lines are present, or false when the timeout passes. The
  // predicate form also covers lines that arrived before the call and spurious wakeups.
  bool WaitFor(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_lines.size() >= count; });
  }
  // Returns a copy so the caller can inspect the lines without holding the lock.
  std::vector<std::string> lines() {
    std::lock_guard lock(m_mutex);
    return m_lines;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::string> m_lines;
};

// A channel that answers from a script (then Delivered), remembering when it was asked.
struct Script {
  // Guards all three vectors. Deliver locks it on every call, and the tests lock it before
  // reading.
  std::mutex mutex;
  // answers[i] is the outcome of attempt i. Every attempt past the end of the script delivers.
  std::vector<Outcome> answers;
  std::vector<Clock::time_point> attempts;
  std::vector<std::string> delivered;  // the texts, in order
};

// Shares its Script with the test through a shared_ptr, so the test can still read attempts and
// texts after the notifier has taken ownership of the channel.
class ScriptedChannel final : public Channel {
 public:
  explicit ScriptedChannel(std::shared_ptr<Script> script) : m_script(std::move(script)) {}
  std::string Name() const override { return "脚本"; }
  DeliveryResult Deliver(const Notification& n, std::stop_token) override {
    std::lock_guard lock(m_script->mutex);
    // The attempt index is the number of earlier calls. For example, the third call gets index 2
    // and answers with answers[2].
    const std::size_t attempt = m_script->attempts.size();
    m_script->attempts.push_back(Clock::now());
    const Outcome answer = attempt < m_script->answers.size() ? m_script->answers[attempt] : Outcome::Delivered;
    if (answer == Outcome::Delivered) m_script->delivered.push_back(n.text);
    // An error text is given only for outcomes other than Delivered.
    return {answer, answer == Outcome::Delivered ? "" : "脚本说不行"};
  }

 private:
  std::shared_ptr<Script> m_script;
};

// The longest step is ten times the first one, for example 40ms gives a 400ms cap, and the
// notifier gives up after giveUpAfter.
NotifierOptions Quick(std::chrono::milliseconds firstRetry = 40ms, std::chrono::milliseconds giveUpAfter = 10s) {
  NotifierOptions options;
  options.firstRetry = firstRetry;
  options.longestRetry = 10 * firstRetry;
  options.giveUpAfter = giveUpAfter;
  return options;
}

// The second channel is optional: with nullptr the list holds only the first.
std::vector<std::unique_ptr<Channel>> Channels(std::unique_ptr<Channel> a, std::unique_ptr<Channel> b = nullptr) {
  std::vector<std::unique_ptr<Channel>> channels;
  channels.push_back(std::move(a));
  if (b) channels.push_back(std::move(b));
  return channels;
}

// Points a WebhookChannel at the local receiver's URL, with an optional header line and a total
// timeout per delivery.
std::unique_ptr<Channel> Webhook(const receiver::WebhookReceiver& receiver, std::string header = "",
                                 std::chrono::milliseconds total = 30s) {
  ChannelOptions options;
  options.totalTimeout = total;
  return std::make_unique<WebhookChannel>(receiver.Url(), std::move(header), options);
}

// Each i gives a distinct text, so order and drops can be checked by the body alone.
Notification Numbered(int i) {
  Notification n = MakeTest();
  n.text = "第 " + std::to_string(i) + " 条";
  return n;
}

TEST(Notifier, RetriesAFailedWebhookWithBackOffThenDelivers) {
  receiver::WebhookReceiver receiver;
  ASSERT_TRUE(receiver.Start());
  // Two 503 answers, then success, make three requests. Gaps of at least 60ms and then 120ms show
  // that the wait doubles.
  receiver.FailNext(2, 503);
  Reports reports;
  Notifier notifier(Channels(Webhook(receiver)), reports.Sink(), Quick(60ms));
  const Notification won = MakeWon(TaskFacts{"A1", "张三", "5", "2024-1-1 1:01:01"}, 99ms);
  notifier.Post(won);
  ASSERT_TRUE(notifier.Drain(10s));
  const auto requests = receiver.Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& r : requests) EXPECT_EQ(r.body, ToJson(won));
  EXPECT_GE(requests[1].arrival - requests[0].arrival, 60ms);
  EXPECT_GE(requests[2].arrival - requests[1].arrival, 120ms);
  const NotifierCounts counts = notifier.counts();
  EXPECT_EQ(counts.delivered, 1u);
  EXPECT_EQ(counts.failed, 0u);
  EXPECT_TRUE(reports.lines().empty()) << "a delivery that arrives in the end is no failure";
}

TEST(Notifier, TheBackOffDoublesUpToItsLongestStep) {
  auto script = std::make_shared<Script>();
  // Six RetryLater answers and then a delivery make seven attempts. The gaps 20ms and 40ms double,
  // then 80ms would pass the 70ms cap, so every later gap is 70ms.
  script->answers.assign(6, Outcome::RetryLater);
  Reports reports;
  NotifierOptions options = Quick(20ms);
  options.longestRetry = 70ms;
  Notifier notifier(Channels(std::make_unique<ScriptedChannel>(script)), reports.Sink(), options);
  notifier.Post(MakeTest());
  ASSERT_TRUE(notifier.Drain(10s));
  std::lock_guard lock(script->mutex);
  ASSERT_EQ(script->attempts.size(), 7u);
  const std::chrono::milliseconds least[] = {20ms, 40ms, 70ms, 70ms, 70ms, 70ms};
  for (std::size_t i = 0; i < 6; ++i) {
    const auto gap = script->attempts[i + 1] - script->attempts[i];
    EXPECT_GE(gap, least[i]) << "gap " << i;
    // The one-second upper bound catches a back-off that grows far past its step.
    EXPECT_LT(gap, least[i] + 1s) << "gap " << i;
  }
}

TEST(Notifier, GivesUpAfterItsTimeWithOneLineThatHoldsNoSecret) {
  receiver::WebhookReceiver receiver;
  ASSERT_TRUE(receiver.Start());
  receiver.AnswerWith(500);
  Reports reports;
  // The header carries a secret so the report can be checked for leaking it.
  Notifier notifier(Channels(Webhook(receiver, "Authorization: Bearer sup3r-s3cret")), reports.Sink(),
                    Quick(30ms, 300ms));
  notifier.Post(MakeTest());
  ASSERT_TRUE(notifier.Drain(10s));
  EXPECT_GE(receiver.Requests().size(), 3u);
  EXPECT_EQ(notifier.counts().failed, 1u);
  const auto lines = reports.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "通知未能送达（Webhook）：接收方回答 HTTP 500；多次重试仍未成功，已放弃");
  EXPECT_EQ(lines[0].find("sup3r"), std::string::npos);
}

TEST(Notifier, AChannelThatKeepsFailingIsReportedOnceUntilItWorksAgain) {
  receiver::WebhookReceiver receiver;
  ASSERT_TRUE(receiver.Start());
  // The test expects each 404 post to count as failed, yet the failure to be reported only once.
  receiver.AnswerWith(404);
  Reports reports;
  Notifier notifier(Channels(Webhook(receiver)), reports.Sink(), Quick());
  for (int i = 0; i < 3; ++i) notifier.Post(Numbered(i));
  ASSERT_TRUE(notifier.Drain(10s));
  EXPECT_EQ(notifier.counts().failed, 3u);
  EXPECT_EQ(reports.lines(), std::vector<std::string>{"通知未能送达（Webhook）：接收方回答 HTTP 404"});
  receiver.AnswerWith(200);
  notifier.Post(Numbered(3));
  ASSERT_TRUE(notifier.Drain(10s));
  receiver.AnswerWith(404);
  notifier.Post(Numbered(4));
  ASSERT_TRUE(notifier.Drain(10s));
  // After a success, the same failure counts as news again, so a second line appears.
  EXPECT_EQ(reports.lines().size(), 2u);
  EXPECT_EQ(notifier.counts().delivered, 1u);
}

TEST(Notifier, AHungReceiverNeitherDelaysPostNorTheOtherChannelsNorTheShutdown) {
  receiver::WebhookReceiver receiver;
  ASSERT_TRUE(receiver.Start());
  receiver.Hang(true);
  auto script = std::make_shared<Script>();
  Reports reports;
  NotifierOptions options = Quick();
  // A large queue keeps all 201 posts from being dropped, so the scripted channel should receive
  // every one.
  options.queueCapacity = 1000;
  auto notifier = std::make_unique<Notifier>(Channels(Webhook(receiver), std::make_unique<ScriptedChannel>(script)),
                                             reports.Sink(), options);
  notifier->Post(Numbered(0));
  // Waits until the first request is held, so the webhook's delivery is surely blocked before the
  // timing starts.
  ASSERT_TRUE(receiver.WaitForHeld(1, 5s));
  Clock::duration slowest{};
  for (int i = 1; i <= 200; ++i) {
    const auto start = Clock::now();
    notifier->Post(Numbered(i));
    slowest = std::max(slowest, Clock::now() - start);
  }
  EXPECT_LT(slowest, 200ms) << "Post waited for something";
  // Only one request is held: the webhook channel is still stuck on its first post.
  EXPECT_EQ(receiver.HeldCount(), 1);
  // The other channel got everything meanwhile.
  EXPECT_FALSE(notifier->Drain(300ms)) << "the webhook is still held";
  {
    std::lock_guard lock(script->mutex);
    // 201 is Numbered(0) plus Numbered(1) through Numbered(200).
    EXPECT_EQ(script->delivered.size(), 201u);
  }
  const auto start = Clock::now();
  // Destroying the notifier must not wait for the held request, and no further request may reach
  // the receiver.
  notifier.reset();
  EXPECT_LT(Clock::now() - start, 1s) << "the shutdown waited for the receiver";
  EXPECT_EQ(receiver.Requests().size(), 1u);
}

TEST(Notifier, AFullQueueDropsTheOldestAndSaysHowMany) {
  receiver::WebhookReceiver receiver;
  ASSERT_TRUE(receiver.Start());
  receiver.Hang(true);
  Reports reports;
  NotifierOptions options = Quick();
  // Numbered(1) is in flight. 2 through 5 compete for two queue slots, so the oldest two, 2 and 3,
  // are dropped and 4 and 5 remain.
  options.queueCapacity = 2;
  Notifier notifier(Channels(Webhook(receiver)), reports.Sink(), options);
  notifier.Post(Numbered(1));
  ASSERT_TRUE(receiver.WaitForHeld(1, 5s));
  for (int i = 2; i <= 5; ++i) notifier.Post(Numbered(i));
  EXPECT_EQ(notifier.counts().dropped, 2u);
  receiver.Hang(false);
  ASSERT_TRUE(notifier.Drain(10s));
  std::vector<std::string> bodies;
  for (const auto& r : receiver.Requests()) bodies.push_back(r.body);
  EXPECT_EQ(bodies, (std::vector<std::string>{ToJson(Numbered(1)), ToJson(Numbered(4)), ToJson(Numbered(5))}));
  // The drop report may arrive after Drain returns, hence the wait.
  ASSERT_TRUE(reports.WaitFor(1, 1s));
  EXPECT_EQ(reports.lines(), std::vector<std::string>{"通知排队太多（Webhook），丢弃了 2 条较早的通知"});
  // Dropped posts still count as posted.
  EXPECT_EQ(notifier.counts().posted, 5u);
}

TEST(Notifier, KeepsTheOrderOfPostsBehindARetry) {
  auto script = std::make_shared<Script>();
  // The first post is retried twice. The later posts must wait behind it rather than overtake it.
  script->answers = {Outcome::RetryLater, Outcome::RetryLater};
  Reports reports;
  Notifier notifier(Channels(std::make_unique<ScriptedChannel>(script)), reports.Sink(), Quick(10ms));
  for (int i = 0; i < 4; ++i) notifier.Post(Numbered(i));
  ASSERT_TRUE(notifier.Drain(10s));
  std::lock_guard lock(script->mutex);
  EXPECT_EQ(script->delivered, (std::vector<std::string>{"第 0 条", "第 1 条", "第 2 条", "第 3 条"}));
}

TEST(Notifier, WithoutChannelsPostsAreTakenAndForgotten) {
  // An empty channel list and a null sink. Drain(0ms) succeeds because nothing is ever pending.
  Notifier notifier({}, nullptr);
  notifier.Post(MakeTest());
  EXPECT_TRUE(notifier.Drain(0ms));
  EXPECT_EQ(notifier.channelCount(), 0u);
  EXPECT_EQ(notifier.counts().posted, 1u);
}

}  // namespace
}  // namespace velkor::notify
