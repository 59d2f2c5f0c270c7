// SPDX-License-Identifier: MIT
// The back-off after the platform failed, the reasons the log gives, and the repetition
// of a request around throttle pages and failures.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "platform/FailureBackOff.h"
#include "platform/FailureReason.h"
#include "platform/ThrottledSend.h"
#include "text/Encoding.h"

namespace velkor::platform {
namespace {

using namespace std::chrono_literals;
using http::HttpResult;
using http::TransferFailure;
using Clock = std::chrono::steady_clock;

// FailureReason returns GBK text, so expected reasons written in UTF-8 are converted before
// comparing.
std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

// A platform answer with a body and status; the defaults give a 200 with a non-empty body.
HttpResult Answer(std::string body = "ok", long status = 200) {
  HttpResult result;
  result.body = std::move(body);
  result.status = status;
  return result;
}

// A result whose transfer failed, carrying no body or status.
HttpResult Failure(TransferFailure failure) {
  HttpResult result;
  result.failure = failure;
  return result;
}

// Records every health call. PlatformFailing receives the failing result and the pause it starts
// with, and PlatformAnswering receives how long the spell lasted.
class RecordingHealth final : public PlatformHealth {
 public:
  void PlatformFailing(const HttpResult& failure, std::chrono::milliseconds pause) override {
    failures.push_back(failure.failure);
    pauses.push_back(pause);
  }
  void PlatformAnswering(std::chrono::milliseconds downFor) override { recoveries.push_back(downFor); }

  std::vector<TransferFailure> failures;
  std::vector<std::chrono::milliseconds> pauses;
  std::vector<std::chrono::milliseconds> recoveries;
};

// With default figures the pause doubles from 500 ms: 500, 1000, …, 16000, then 32000 is capped to
// 30000 and stays there. PlatformFailing is called only at the first failure of the spell, with
// 500 ms.
TEST(FailureBackOff, DoublesFromHalfASecondToThirtySecondsAndSaysSoOnce) {
  RecordingHealth health;
  FailureBackOff backOff(BackOffFigures{}, health);
  std::vector<long long> pauses;
  for (int i = 0; i < 9; ++i) {
    backOff.Record(Failure(TransferFailure::Refused));
    pauses.push_back(backOff.pause().count());
  }
  EXPECT_EQ(pauses, (std::vector<long long>{500, 1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}));
  ASSERT_EQ(health.failures.size(), 1u);
  EXPECT_EQ(health.failures[0], TransferFailure::Refused);
  EXPECT_EQ(health.pauses[0], 500ms);
  EXPECT_TRUE(health.recoveries.empty());

  // The first answer after failures ends the spell and reports recovery once; further answers
  // report nothing more.
  backOff.Record(Answer());
  EXPECT_FALSE(backOff.failing());
  EXPECT_EQ(health.recoveries.size(), 1u);
  backOff.Record(Answer());
  EXPECT_EQ(health.recoveries.size(), 1u);  // one line per spell

  // The first answer reset the pause: a new spell starts again at half a second.
  backOff.Record(Answer("", 502));
  EXPECT_EQ(backOff.pause(), 500ms);
  EXPECT_EQ(health.failures.size(), 2u);
}

TEST(FailureBackOff, WhatIsNotTheFaultOfThePlatformChangesNothing) {
  RecordingHealth health;
  FailureBackOff backOff(BackOffFigures{}, health);
  // A 404, an empty 200, a stop, an unsent request and an unfollowed redirect are not the platform
  // failing. No spell starts, and no health call is made.
  for (const HttpResult& result : {Answer("", 404), Answer(""), Failure(TransferFailure::Stopped),
                                   Failure(TransferFailure::NotSent), Failure(TransferFailure::RedirectNotFollowed)}) {
    backOff.Record(result);
  }
  EXPECT_FALSE(backOff.failing());
  EXPECT_TRUE(health.failures.empty());
  EXPECT_TRUE(health.recoveries.empty());

  // A stop or a request never sent does not end a spell either; a 307 answer does.
  backOff.Record(Failure(TransferFailure::TimedOut));
  backOff.Record(Failure(TransferFailure::Stopped));
  backOff.Record(Failure(TransferFailure::NotSent));
  EXPECT_TRUE(backOff.failing());
  backOff.Record(Failure(TransferFailure::RedirectNotFollowed));
  EXPECT_FALSE(backOff.failing());
}

TEST(FailureBackOff, TheNextSendWaitsOutThePauseAndAStopEndsTheWaitWithoutSending) {
  RecordingHealth health;
  // The two figures here act as the first pause and the ceiling: 60 ms, then 120 ms, capped at 200
  // ms.
  FailureBackOff backOff(BackOffFigures{60ms, 200ms}, health);
  std::stop_source stop;
  std::vector<Clock::time_point> sent;
  const auto failing = [&] {
    sent.push_back(Clock::now());
    return Failure(TransferFailure::Reset);
  };
  // Send waits out the current pause, runs the callable and returns true. The first call has no
  // pause, and the second goes out at least 60 ms after the first failure.
  ASSERT_TRUE(backOff.Send(failing, stop.get_token()));
  ASSERT_TRUE(backOff.Send(failing, stop.get_token()));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_GE(sent[1] - sent[0], 60ms);

  // 120 ms to wait now; a stop 20 ms in ends the wait, and nothing goes out.
  std::thread stopper([&] {
    std::this_thread::sleep_for(20ms);
    stop.request_stop();
  });
  const auto start = Clock::now();
  // Send returns false when the stop ends its wait. The callable is not run, so only two sends are
  // recorded.
  EXPECT_FALSE(backOff.Send(failing, stop.get_token()));
  stopper.join();
  EXPECT_LT(Clock::now() - start, 100ms);
  EXPECT_EQ(sent.size(), 2u);
}

TEST(FailureBackOff, ANewStartForgetsTheSpellWithoutAWord) {
  RecordingHealth health;
  FailureBackOff backOff(BackOffFigures{}, health);
  backOff.Record(Failure(TransferFailure::Refused));
  // Reset drops the spell and its pause without calling PlatformAnswering. The next answer
  // therefore reports no recovery, and the next Send goes out without waiting.
  backOff.Reset();
  EXPECT_FALSE(backOff.failing());
  backOff.Record(Answer());
  EXPECT_TRUE(health.recoveries.empty());
  std::stop_source stop;
  const auto start = Clock::now();
  ASSERT_TRUE(backOff.Send([] { return Answer(); }, stop.get_token()));
  EXPECT_LT(Clock::now() - start, 100ms);
}

// A failure of the proxy the request went through.
HttpResult ViaProxy(TransferFailure failure, long status) {
  HttpResult result = Failure(failure);
  result.status = status;
  result.proxy = "127.0.0.1:3128";
  return result;
}

TEST(FailureReason, NamesEachFailureInChinese) {
  struct Case {
    HttpResult result;
    const char* reason;
  };
  // Each transfer failure maps to its own fixed reason. A 5xx answer's reason includes its status
  // whatever the body holds.
  const std::vector<Case> cases = {
      {Failure(TransferFailure::Refused), "连接被拒绝"},
      {Failure(TransferFailure::Unreachable), "找不到平台主机"},
      {Failure(TransferFailure::Closed), "平台关闭了连接"},
      {Failure(TransferFailure::Reset), "连接被重置"},
      {Failure(TransferFailure::TimedOut), "应答超时"},
      {Failure(TransferFailure::Tls), "加密连接（TLS）失败"},
      {Failure(TransferFailure::Garbled), "平台应答无法识别"},
      {Failure(TransferFailure::TooLarge), "平台应答过大"},
      {Failure(TransferFailure::TooManyRedirects), "重定向次数过多"},
      {Failure(TransferFailure::Other), "网络错误"},
      {Answer("", 500), "平台服务器错误（HTTP 500）"},
      {Answer("busy", 503), "平台服务器错误（HTTP 503）"},
      {ViaProxy(TransferFailure::ProxyRefused, 0), "代理服务器 127.0.0.1:3128 拒绝连接"},
      {ViaProxy(TransferFailure::ProxyUnreachable, 0), "找不到代理服务器 127.0.0.1:3128"},
      {ViaProxy(TransferFailure::ProxyFailed, 0), "代理服务器 127.0.0.1:3128 没有转发请求"},
      {ViaProxy(TransferFailure::ProxyFailed, 407), "代理服务器 127.0.0.1:3128 没有转发请求（要求登录，请检查代理用户名和密码）"},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureReason(c.result), G(c.reason)) << c.reason;
}

// SendUntilNotThrottled with a scripted platform.
class Scripted {
 public:
  explicit Scripted(std::vector<HttpResult> answers) : m_answers(std::move(answers)) {}
  HttpResult operator()() {
    ++sent;
    if (m_next < m_answers.size()) return m_answers[m_next++];
    return Answer();
  }
  int sent = 0;

 private:
  std::vector<HttpResult> m_answers;
  std::size_t m_next = 0;
};

// A 200 answer whose GBK body is the platform's throttle page.
const HttpResult kThrottle = Answer(G("系统拒绝您的大量请求，您刷新过快"));

TEST(SendUntilNotThrottled, TriesAgainAfterFailuresAndThrottlePagesUntilAnAnswer) {
  RecordingHealth health;
  FailureBackOff backOff(BackOffFigures{1ms, 2ms}, health);
  // With TryAgain, the reset, the 500 and the throttle page are each followed by another send, and
  // the fourth send's page is returned. The throttle page calls the throttle-wait callback instead
  // of counting as a failure. The reset and the 500 form one spell reported once, and the throttle
  // page ends it as an answer.
  Scripted platform({Failure(TransferFailure::Reset), Answer("", 500), kThrottle, Answer("page")});
  int throttleWaits = 0;
  std::stop_source stop;
  const auto kept = SendUntilNotThrottled(
      std::ref(platform), [&] { ++throttleWaits; }, backOff, AfterFailure::TryAgain, stop.get_token());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->body, "page");
  EXPECT_EQ(platform.sent, 4);
  EXPECT_EQ(throttleWaits, 1);
  EXPECT_EQ(health.failures.size(), 1u);
  EXPECT_EQ(health.recoveries.size(), 1u);  // the throttle page is an answer
}

TEST(SendUntilNotThrottled, ReturnsAFailureAtOnceWhenTheRequestMustNotGoOutTwice) {
  RecordingHealth health;
  FailureBackOff backOff(BackOffFigures{1ms, 2ms}, health);
  // With Return, a throttle page is still sent again. The Closed failure that follows is returned
  // at once, so the request never goes out a third time.
  Scripted platform({kThrottle, Failure(TransferFailure::Closed), Answer("never")});
  std::stop_source stop;
  const auto kept = SendUntilNotThrottled(
      std::ref(platform), [] {}, backOff, AfterFailure::Return, stop.get_token());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->failure, TransferFailure::Closed);
  EXPECT_EQ(platform.sent, 2);
}

TEST(SendUntilNotThrottled, AStopBeforeTheFirstSendKeepsNothing) {
  RecordingHealth health;
  FailureBackOff backOff(BackOffFigures{}, health);
  Scripted platform({});
  std::stop_source stop;
  // With the stop already requested, nothing is sent and the result is an empty optional.
  stop.request_stop();
  EXPECT_FALSE(SendUntilNotThrottled(
      std::ref(platform), [] {}, backOff, AfterFailure::TryAgain, stop.get_token()));
  EXPECT_EQ(platform.sent, 0);

  // A request that a stop kept from going out leaves the last result kept.
  Scripted throttledThenStopped({kThrottle, Failure(TransferFailure::NotSent)});
  const auto kept = SendUntilNotThrottled(
      std::ref(throttledThenStopped), [] {}, backOff, AfterFailure::TryAgain, std::stop_token{});
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->body, kThrottle.body);
  EXPECT_EQ(throttledThenStopped.sent, 2);
}

}  // namespace
}  // namespace velkor::platform
