// SPDX-License-Identifier: MIT
// The platform's rate limit in virtual time: the edges of the window, what counts, one
// session against another, the penalty, and the option texts.
#include "tools/fake-platform/ThrottleModel.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

namespace velkor::fake {
namespace {

using namespace std::chrono_literals;
using TimePoint = ThrottleModel::TimePoint;

TimePoint At(int ms) { return TimePoint{} + std::chrono::milliseconds(ms); }

// A case is a line of list requests of one session: "T" asks at T ms, "T!" asks at T ms and
// must get the throttle page, "K*T" asks K times at T ms (all served).
struct WindowCase {
  const char* name;
  ThrottleLimit limit;
  const char* asks;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name << ": " << c.asks; }

class ThrottleWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ThrottleWindow, RefusesTheRequestsBeyondTheLimit) {
  ThrottleModel model(GetParam().limit);
  std::istringstream asks(GetParam().asks);
  std::string ask;
  int index = 0;
  while (asks >> ask) {
    const bool throttled = ask.back() == '!';
    if (throttled) ask.pop_back();
    const auto star = ask.find('*');
    const int times = star == std::string::npos ? 1 : std::stoi(ask.substr(0, star));
    const int atMs = std::stoi(star == std::string::npos ? ask : ask.substr(star + 1));
    for (int i = 0; i < times; ++i, ++index) {
      EXPECT_EQ(model.Throttles("s", true, At(atMs)), throttled) << "request " << index << " at " << atMs;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThrottleWindow,
    ::testing::Values(
        // N at once pass, the next within W is refused; at W the first N have left the window,
        // and only the refused one and the new ones count.
        WindowCase{"BurstThenEdge", {3, 1000ms}, "3*0 999! 2*1000 1000!"},
        // A request exactly W old no longer counts.
        WindowCase{"ExactlyWAgoIsOut", {3, 1000ms}, "0 500 600 1000 1000!"},
        // Refused requests count too: at 1100 the window holds 600, 900 and 1100.
        WindowCase{"RefusedOnesCount", {2, 1000ms}, "0 600 900! 1100! 2101"},
        // Evenly spaced at exactly W/N never passes the limit; one step a millisecond shorter does.
        WindowCase{"EvenSpacingAtTheRate", {10, 1000ms}, "0 100 200 300 400 500 600 700 800 900 1000 1100 1199!"},
        // 30 within 3 s: a burst of 30, then nothing until the burst has left the window.
        WindowCase{"ThirtyInThree", {30, 3000ms}, "30*0 2999! 3000"},
        WindowCase{"HalfSecondWindow", {5, 500ms}, "5*0 250! 4*500 500!"}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

TEST(ThrottleModel, OffByDefault) {
  ThrottleModel model;
  for (int i = 0; i < 1000; ++i) ASSERT_FALSE(model.Throttles("s", true, At(0))) << i;
  EXPECT_FALSE(ThrottleLimit{}.enabled());
  EXPECT_FALSE((ThrottleLimit{5, 0ms}).enabled());
}

TEST(ThrottleModel, CountsEachSessionOnItsOwn) {
  ThrottleModel model({2, 1000ms});
  EXPECT_FALSE(model.Throttles("a", true, At(0)));
  EXPECT_FALSE(model.Throttles("a", true, At(1)));
  EXPECT_FALSE(model.Throttles("b", true, At(2)));
  EXPECT_FALSE(model.Throttles("b", true, At(3)));
  EXPECT_TRUE(model.Throttles("a", true, At(4)));
  EXPECT_TRUE(model.Throttles("b", true, At(5)));
  EXPECT_FALSE(model.Throttles("c", true, At(6)));
}

TEST(ThrottleModel, OtherRequestsNeitherCountNorAreRefusedWithoutAPenalty) {
  ThrottleModel model({1, 1000ms});
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(model.Throttles("s", false, At(i)));
  EXPECT_FALSE(model.Throttles("s", true, At(10)));
  EXPECT_TRUE(model.Throttles("s", true, At(11)));
  EXPECT_FALSE(model.Throttles("s", false, At(12)));  // an accept still goes through
}

TEST(ThrottleModel, PenaltyRefusesEveryRequestOfTheSessionForItsLength) {
  ThrottleModel model({2, 1000ms, 5000ms});
  EXPECT_FALSE(model.Throttles("s", true, At(0)));
  EXPECT_FALSE(model.Throttles("s", true, At(0)));
  EXPECT_TRUE(model.Throttles("s", true, At(10)));  // the limit is passed: penalty until 5010
  EXPECT_TRUE(model.Throttles("s", false, At(3000)));
  EXPECT_TRUE(model.Throttles("s", true, At(4000)));   // alone in its window, still refused
  EXPECT_FALSE(model.Throttles("t", true, At(4001)));  // another session is not punished
  EXPECT_TRUE(model.Throttles("s", false, At(5009)));
  EXPECT_FALSE(model.Throttles("s", false, At(5010)));
  EXPECT_FALSE(model.Throttles("s", true, At(5010)));  // the window (4010, 5010] holds only this one
}

TEST(ThrottleModel, RequestsDuringThePenaltyDoNotProlongIt) {
  ThrottleModel model({1, 100ms, 1000ms});
  EXPECT_FALSE(model.Throttles("s", true, At(0)));
  EXPECT_TRUE(model.Throttles("s", true, At(1)));  // penalty until 1001
  for (int t = 200; t <= 800; t += 200) EXPECT_TRUE(model.Throttles("s", true, At(t))) << t;
  EXPECT_FALSE(model.Throttles("s", true, At(1001)));  // 800 left the window at 900
}

TEST(ThrottleModel, ANewLimitForgetsEarlierRequests) {
  ThrottleModel model({1, 1000ms, 1000ms});
  EXPECT_FALSE(model.Throttles("s", true, At(0)));
  EXPECT_TRUE(model.Throttles("s", true, At(1)));
  model.SetLimit({1, 1000ms, 1000ms});
  EXPECT_FALSE(model.Throttles("s", false, At(2)));
  EXPECT_FALSE(model.Throttles("s", true, At(2)));
  model.SetLimit({});
  EXPECT_FALSE(model.Throttles("s", true, At(3)));
}

TEST(ThrottleModel, ForgetsOnlySessionsWithNothingLeftToCount) {
  // Past the number of sessions kept, idle ones are dropped; one with requests in its window
  // or a penalty running is not.
  ThrottleModel model({1, 1000ms, 5000ms});
  EXPECT_FALSE(model.Throttles("punished", true, At(0)));
  EXPECT_TRUE(model.Throttles("punished", true, At(500)));  // penalty until 5500
  EXPECT_FALSE(model.Throttles("recent", true, At(1500)));
  for (int i = 0; i < 600; ++i) EXPECT_FALSE(model.Throttles("other" + std::to_string(i), true, At(1600)));
  EXPECT_TRUE(model.Throttles("punished", true, At(1700)));
  EXPECT_TRUE(model.Throttles("recent", true, At(1700)));
}

TEST(ThrottleLimitText, ReadsRequestsOverSeconds) {
  EXPECT_EQ(ParseThrottleLimit("10/1"), (ThrottleLimit{10, 1000ms}));
  EXPECT_EQ(ParseThrottleLimit("30/3"), (ThrottleLimit{30, 3000ms}));
  EXPECT_EQ(ParseThrottleLimit("5/0.5"), (ThrottleLimit{5, 500ms}));
  for (const char* bad : {"", "10", "/1", "10/", "0/1", "10/0", "-1/1", "+1/1", "10/-1", "10/1s", " 10/1", "10/1/2",
                          "1e3/1", "10/inf", "10/nan", "10/1e3", "99999999999/1", "10/0.0001"}) {
    EXPECT_EQ(ParseThrottleLimit(bad), std::nullopt) << bad;
  }
}

TEST(ThrottleLimitText, ReadsSeconds) {
  EXPECT_EQ(ParseSeconds("10"), std::chrono::milliseconds(10000));
  EXPECT_EQ(ParseSeconds("2.5"), std::chrono::milliseconds(2500));
  EXPECT_EQ(ParseSeconds("0"), std::chrono::milliseconds(0));
  for (const char* bad : {"", ".", "-1", "abc", "1e3", "1.2.3", "inf", " 1", "100000"}) {
    EXPECT_EQ(ParseSeconds(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace velkor::fake
