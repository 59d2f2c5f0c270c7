// SPDX-License-Identifier: MIT
// Whatever the platform answers: the engine against a platform that misbehaves on one step
// in one way, for every step and every way. Whatever the row, the same rules hold:
// - a platform whose answers a step cannot use is asked ever less often: at most 10
//   requests of that step in its first 10 s, then about 2 a minute (here on a clock 100
//   times faster: 10 in the first 100 ms, and 250 ms or more apart after the first 600 ms);
// - the reason is said in the log, once, soon;
// - a stop ends the work within a second (an accept already sent within its grace);
// - no order is asked for more than three times;
// - every won task is recorded in the day's history file, and only those.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "EngineRun.h"
#include "grabbing/PublisherHistory.h"
#include "tools/fake-platform/FakePlatform.h"
#include "tools/fake-platform/Misbehaviour.h"

namespace velkor::engine::testing {
namespace {

using fake::FakePlatform;
using fake::MisbehaviourKind;
using fake::Step;
using Kind = RecordingEvents::Kind;
using Clock = std::chrono::steady_clock;

// The program's pauses and time-outs, a hundred times shorter.
constexpr auto kFirstBackOff = 5ms;    // 0.5 s
constexpr auto kLongestPause = 300ms;  // 30 s
constexpr auto kThrottlePause = 20ms;  // 2 s
// 10 s without a byte: long enough that a reset the platform sends arrives first, also on
// a loaded machine and under Wine, whose server threads run later.
constexpr auto kStall = 250ms;
constexpr auto kRun = 750ms;           // how long the platform misbehaves
constexpr auto kGrace = 300ms;         // an accept or confirmation already sent, after a stop

// One row's misbehaviour as the fake platform's command line writes it, and what the log
// must say (GBK pieces, any of them) when the step cannot use the answer; none when the
// answer is one the step takes (a list page without tasks, a page saying the task is gone).
struct Row {
  Step step;
  std::string misbehaviour;  // "KIND[:ARG]"
  std::vector<std::string> reasons;
  friend void PrintTo(const Row& row, std::ostream* os) {
    *os << fake::StepName(row.step) << ":" << row.misbehaviour;
  }
};

std::string StepWord(Step step) {
  if (step == Step::Login) return "登录应答无法识别";
  if (step == Step::Clock) return "平台时间页无法识别";
  return "平台应答无法识别";
}

bool Decisive(Step step) { return step == Step::Accept || step == Step::Confirm; }

// What the step makes of each misbehaviour (UTF-8 reasons; empty: nothing to say).
std::vector<std::string> ReasonsFor(Step step, const std::string& misbehaviour) {
  const std::string kind = misbehaviour.substr(0, misbehaviour.find(':'));
  // A connection caught in the listener's queue when it closes is reset by Linux and closed
  // in order by Windows (Wine): both name what the platform did.
  if (kind == "refused") return {"连接被拒绝", "连接被重置", "平台关闭了连接"};
  // On a kept-alive connection libcurl takes a reset for a connection that died under the
  // request, which an accept does not try again.
  if (kind == "reset") return {"连接被重置", "平台关闭了连接"};
  if (kind == "close-mid-body") return {"平台关闭了连接"};
  if (kind == "stall-after-headers" || kind == "stall-mid-body") return {"应答超时"};
  if (misbehaviour == "status:404") return {StepWord(step) + "（HTTP 404）"};
  if (misbehaviour == "status:429" || misbehaviour == "status:503") {
    return {"平台要求放慢请求（HTTP " + misbehaviour.substr(7) + "）"};
  }
  if (misbehaviour == "status:500") return {"平台服务器错误（HTTP 500）"};
  if (kind == "redirect-elsewhere") return {"平台把请求转到了别的网站：127.0.0.1:"};
  if (kind == "redirect-loop") return {Decisive(step) ? "平台要求重发请求" : "重定向次数过多"};
  if (kind == "oversized" || kind == "huge-header") return {"平台应答过大"};
  if (kind == "bad-chunk") return {"平台应答无法识别"};
  const bool loginOrClock = step == Step::Login || step == Step::Clock;
  if (kind == "unrecognised") return loginOrClock ? std::vector<std::string>{StepWord(step) + "（HTTP 200）"}
                                                  : std::vector<std::string>{};
  if (kind == "empty") {
    if (loginOrClock || Decisive(step)) return {StepWord(step) + "（HTTP 200）"};
    return {};
  }
  if (kind == "charset") return step == Step::Login ? std::vector<std::string>{StepWord(step) + "（HTTP 200）"}
                                                    : std::vector<std::string>{};
  // A kept-alive connection closed under a request: a GET goes again on a fresh one,
  // silently; a POST or an accept once written is not repeated.
  if (kind == "keepalive-close") {
    return step == Step::Accept || step == Step::Confirm ? std::vector<std::string>{"平台关闭了连接"}
                                                         : std::vector<std::string>{};
  }
  return {};  // lying-length: whatever half a page reads as
}

std::vector<Row> AllRows() {
  const std::vector<std::string> kinds = {
      "refused:0.2",  "reset",          "close-mid-body", "stall-after-headers", "stall-mid-body",
      "status:404",   "status:429",     "status:500",     "status:503",          "unrecognised",
      "empty",        "charset",        "redirect-elsewhere", "redirect-loop",   "oversized:2",
      "lying-length", "bad-chunk",      "huge-header",    "keepalive-close"};
  std::vector<Row> rows;
  for (const Step step : fake::kAllSteps) {
    for (const std::string& kind : kinds) {
      std::vector<std::string> reasons;
      for (const std::string& reason : ReasonsFor(step, kind)) reasons.push_back(G(reason.c_str()));
      rows.push_back({step, kind, std::move(reasons)});
    }
  }
  return rows;
}

class HostilePlatform : public ::testing::TestWithParam<Row> {
 protected:
  // The steps after the login need a task to accept, and a won one to confirm payment for.
  settings::Settings SettingsFor(Step step) {
    settings::Settings s = Scanning("9");
    s.takerAccount = "buyer";
    s.confirmPayment = step == Step::Confirm || step == Step::MyTasks;
    return s;
  }

  std::unique_ptr<EngineRun> MakeRun(const std::string& baseUrl, Step step) {
    return std::make_unique<EngineRun>(baseUrl, SettingsFor(step), [](EngineConfig& config) {
      config.request.timeout = 1500ms;
      config.request.decisiveGrace = kGrace;
      config.request.maxBodyBytes = 1024 * 1024;
      config.pacing.throttlePause = kThrottlePause;
      config.pacing.failureBackOff = {kFirstBackOff, kLongestPause};
      config.pacing.stallTimeout = kStall;
      config.pacing.claimRetryWait = 20ms;
    });
  }
};

// Request times of the step, counted from its first.
std::vector<Clock::duration> Since(const std::vector<fake::RecordedRequest>& requests) {
  std::vector<Clock::duration> times;
  for (const auto& r : requests) times.push_back(r.arrival - requests.front().arrival);
  return times;
}

TEST_P(HostilePlatform, IsNeverHammeredIsSaidAndStopsAtOnce) {
  const Row& row = GetParam();
  FakePlatform platform;
  platform.SetClockText("2010-6-21 9:05:00");
  for (int i = 0; i < 3; ++i) platform.AddTask(fake::TaskSpec{});
  std::string error;
  ASSERT_TRUE(platform.Misbehave(std::string(fake::StepName(row.step)) + ":" + row.misbehaviour, &error)) << error;
  auto run = MakeRun(platform.baseUrl(), row.step);

  const auto start = Clock::now();
  run->work().OnStartClicked();
  // The reason is said soon after the step first meets the misbehaviour.
  const bool said = row.reasons.empty() || run->events().WaitFor(
                                               [&](const std::vector<RecordingEvents::Call>& calls) {
                                                 for (const auto& c : calls) {
                                                   if (c.kind != Kind::Log && c.kind != Kind::Problem) continue;
                                                   for (const auto& reason : row.reasons)
                                                     if (c.text.find(reason) != std::string::npos) return true;
                                                 }
                                                 return false;
                                               },
                                               3s);
  std::this_thread::sleep_for(kRun - std::min<Clock::duration>(Clock::now() - start, kRun));
  const std::vector<fake::RecordedRequest> ofStep = platform.RequestsOf(row.step);
  // (A work that ended by itself needs no stop: a click would start it again.)
  const auto stopTook = run->work().IsWorkRunning() ? run->StopAndTimeIt(5s) : 0ms;
  platform.ClearMisbehaviour();

  EXPECT_TRUE(said) << "no line names the reason; the log:\n" << [&] {
    std::string all;
    for (const auto& text : run->events().LogTexts()) all += text::GbkToUtf8(text);
    return all;
  }();
  // Not hammered: a step whose answers it cannot use asks ever less often.
  if (!row.reasons.empty() && !ofStep.empty()) {
    const auto times = Since(ofStep);
    const auto within = [&](Clock::duration from, Clock::duration to) {
      return std::count_if(times.begin(), times.end(), [&](auto t) { return t >= from && t < to; });
    };
    EXPECT_LE(within(0ms, 100ms), 10) << ofStep.size() << " requests of the step";
    for (const auto t : times) {
      if (t >= 600ms) {
        EXPECT_LE(within(t, t + 600ms), 2) << "after the first 600 ms";
      }
    }
  }
  // Each reason at most once per spell: far fewer lines than requests.
  int failureLines = 0;
  for (const auto& c : run->events().CallsOf(Kind::Log)) failureLines += c.text.rfind(G("连接平台失败："), 0) == 0;
  EXPECT_LE(failureLines, 6) << "a line per failure instead of per spell";

  // A stop ends the work at once; an accept or confirmation already sent within its grace.
  EXPECT_LT(stopTook, 1s + (Decisive(row.step) ? kGrace : 0ms));

  // No order asked for more than three times.
  std::map<std::string, int> accepts;
  for (const auto& r : platform.RequestsOf(Step::Accept)) ++accepts[r.target];
  for (const auto& [target, count] : accepts) EXPECT_LE(count, 3) << target;
  // Nothing from another website was taken for the platform's.
  for (const auto& r : platform.ForeignRequests()) ADD_FAILURE() << "followed to the foreign site: " << r.target;

  // Every win recorded in the day's file, and only the wins.
  grabbing::PublisherHistory saved(run->directory(), [] { return grabbing::LocalDate{2010, 6, 21}; });
  (void)saved.Load();
  const auto wins = run->events().CallsOf(Kind::Won);
  EXPECT_EQ(saved.AcceptedFrom("vk_seller"), static_cast<int>(wins.size()));
  EXPECT_EQ(run->engine().UnsavedHistoryRecords(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryStepEveryWay, HostilePlatform, ::testing::ValuesIn(AllRows()),
                         [](const auto& info) {
                           std::string name = std::string(fake::StepName(info.param.step)) + "_" + info.param.misbehaviour;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace velkor::engine::testing
