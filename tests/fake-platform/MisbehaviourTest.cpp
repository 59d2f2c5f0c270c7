// SPDX-License-Identifier: MIT
// Misbehaviours on paper: their text form (command line, scenario files), the step a
// request belongs to, and which misbehaviour a request meets as counts and spans run out
// (in virtual time).
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tools/fake-platform/FakePlatform.h"
#include "tools/fake-platform/Misbehaviour.h"
#include "tools/fake-platform/MisbehaviourPlan.h"

namespace velkor::fake {
namespace {

using namespace std::chrono_literals;
using Kind = MisbehaviourKind;

// Each case is parsed, compared with the expected StepMisbehaviour, formatted back and parsed
// again. Hold values after the kind are seconds: "2.5" gives 2500ms and "0.25" gives 250ms. A for=
// limit is also in seconds: "for=1.5" gives a duration of 1500ms.
TEST(MisbehaviourArgumentTest, ParsesArgumentsAndLimitsAndFormatsThemBack) {
  struct Case {
    const char* wanted;
    StepMisbehaviour expected;
    // A null here means the argument must format back unchanged. Otherwise this is the canonical
    // text: times written before for, the trailing slash dropped from a redirect URL, the default
    // 70 megabytes written out, or surrounding spaces trimmed.
    const char* formatted;  // nullptr: the argument itself
  };
  const Case cases[] = {
      {"login:refused", {Step::Login, {.kind = Kind::Refused}}, nullptr},
      {"login:refused:2.5,for=10", {Step::Login, {.kind = Kind::Refused, .hold = 2500ms, .duration = 10s}}, nullptr},
      {"clock:reset,times=3", {Step::Clock, {.kind = Kind::Reset, .times = 3}}, nullptr},
      {"list:stall-after-headers:0.25", {Step::List, {.kind = Kind::StallAfterHeaders, .hold = 250ms}}, nullptr},
      {"accept:stall-mid-body", {Step::Accept, {.kind = Kind::StallMidBody}}, nullptr},
      {"accept:status:429,times=2,for=1.5",
       {Step::Accept, {.kind = Kind::Status, .status = 429, .times = 2, .duration = 1500ms}},
       nullptr},
      {"confirm:status:404,for=0.1,times=1",
       {Step::Confirm, {.kind = Kind::Status, .status = 404, .times = 1, .duration = 100ms}},
       "confirm:status:404,times=1,for=0.1"},
      {"mytasks:empty", {Step::MyTasks, {.kind = Kind::Empty}}, nullptr},
      {"list:redirect-elsewhere", {Step::List, {.kind = Kind::RedirectElsewhere}}, nullptr},
      {"list:redirect-elsewhere:http://127.0.0.1:9/",
       {Step::List, {.kind = Kind::RedirectElsewhere, .elsewhere = "http://127.0.0.1:9"}},
       "list:redirect-elsewhere:http://127.0.0.1:9"},
      {"list:oversized", {Step::List, {.kind = Kind::Oversized, .megabytes = 70}}, "list:oversized:70"},
      {"list:oversized:3", {Step::List, {.kind = Kind::Oversized, .megabytes = 3}}, nullptr},
      {"  list:keepalive-close,for=0.5  ",
       {Step::List, {.kind = Kind::KeepAliveClose, .duration = 500ms}},
       "list:keepalive-close,for=0.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wanted);
    std::string error;
    const auto parsed = ParseMisbehaviour(c.wanted, &error);
    // The error text is streamed only on failure, so a broken case shows the parser's reason.
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(*parsed, c.expected);
    const std::string formatted = FormatMisbehaviour(*parsed);
    EXPECT_EQ(formatted, c.formatted != nullptr ? c.formatted : c.wanted);
    // Parsing the formatted text must give the same value again, so each formatted form is itself
    // an accepted argument.
    EXPECT_EQ(ParseMisbehaviour(formatted), parsed);
  }
}

// Every step is paired with every kind by their text names. Only Status requires an argument, so
// ":500" is added for it alone.
TEST(MisbehaviourArgumentTest, EveryStepTakesEveryKindByName) {
  for (const Step step : kAllSteps) {
    for (const Kind kind : kAllMisbehaviourKinds) {
      std::string wanted = std::string(StepName(step)) + ":" + std::string(KindName(kind));
      if (kind == Kind::Status) wanted += ":500";
      SCOPED_TRACE(wanted);
      const auto parsed = ParseMisbehaviour(wanted);
      ASSERT_TRUE(parsed);
      EXPECT_EQ(parsed->step, step);
      EXPECT_EQ(parsed->misbehaviour.kind, kind);
      // Without limits, times and duration keep their zero defaults.
      EXPECT_EQ(parsed->misbehaviour.times, 0);
      EXPECT_EQ(parsed->misbehaviour.duration, 0ms);
    }
  }
}

// Each rejected argument is paired with a fragment that its error text must contain. "5O3" has a
// letter O and fails with the same 400-to-599 message as 200. A zero or empty times or for is
// refused, and a trailing comma reports an empty limit name.
TEST(MisbehaviourArgumentTest, RejectsWhatItCannotMeanAndSaysWhy) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "is not STEP:KIND"},
      {"list", "is not STEP:KIND"},
      {"lists:reset", "unknown step 'lists'"},
      {"LIST:reset", "unknown step"},
      {"list:explode", "unknown misbehaviour 'explode'"},
      {"list:status", "status needs a code"},
      {"list:status:", "empty argument"},
      {"list:status:200", "400 to 599"},
      {"list:status:5O3", "400 to 599"},
      {"list:reset:1", "reset takes no argument"},
      {"list:charset:gbk", "charset takes no argument"},
      {"list:stall-mid-body:-1", "seconds"},
      {"list:stall-mid-body:0", "above 0"},
      {"list:refused:soon", "seconds"},
      {"list:oversized:0", "megabytes"},
      {"list:oversized:1.5", "megabytes"},
      {"list:redirect-elsewhere:ftp://x", "base URL"},
      {"list:reset,times=0", "times takes"},
      {"list:reset,times=", "times takes"},
      {"list:reset,times=2,times=3", "repeated"},
      {"list:reset,for=abc", "for takes"},
      {"list:reset,for=0", "for takes"},
      {"list:reset,count=1", "unknown or repeated limit 'count=1'"},
      {"list:reset,", "unknown or repeated limit ''"},
  };
  for (const auto& [wanted, why] : cases) {
    SCOPED_TRACE(wanted);
    std::string error;
    EXPECT_FALSE(ParseMisbehaviour(wanted, &error));
    // Only the fragment is fixed; the rest of the message may differ.
    EXPECT_NE(error.find(why), std::string::npos) << error;
  }
}

// One misbehaviour per line, with CRLF or LF endings. Blank lines and lines starting with # (after
// spaces) are skipped, and a # after an entry ends it.
TEST(MisbehaviourArgumentTest, ScenarioFilesHoldOneALineWithComments) {
  const std::string text =
      "# the login answers 503 for a while, then a list page stalls\r\n"
      "login:status:503,for=2\r\n"
      "\r\n"
      "   # indented comment\n"
      "list:stall-mid-body:1   # held a second\n"
      "accept:reset,times=1";
  std::string error;
  const auto scenario = ParseScenario(text, &error);
  ASSERT_TRUE(scenario) << error;
  ASSERT_EQ(scenario->size(), 3u);
  EXPECT_EQ(FormatMisbehaviour((*scenario)[0]), "login:status:503,for=2");
  EXPECT_EQ(FormatMisbehaviour((*scenario)[1]), "list:stall-mid-body:1");
  EXPECT_EQ(FormatMisbehaviour((*scenario)[2]), "accept:reset,times=1");

  // A file of only comments and blank lines gives an empty scenario, not a failure, so
  // dereferencing the result is sound here.
  EXPECT_TRUE(ParseScenario("# nothing\n\n", &error)->empty());
  EXPECT_FALSE(ParseScenario("list:reset\n# fine\nlist:status:700\n", &error));
  // Errors are prefixed with "line N: ", where N counts every line, comments included. Here status
  // 700 sits on the third line.
  EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << error;
}

// StepOfRequest gives the step a request belongs to, or nullopt when no misbehaviour applies. The
// method is matched without regard to case, and login counts only as a POST. Accept targets count
// for GET or POST, and confirmation needs chuli=zhifu. Targets outside /platform/ or in a deeper
// directory belong to no step.
TEST(MisbehaviourArgumentTest, RequestsBelongToTheirStep) {
  struct Case {
    const char* method;
    std::string target;
    std::optional<Step> step;
  };
  std::vector<Case> cases = {
      {"POST", std::string(FakePlatform::kLoginTarget), Step::Login},
      {"post", std::string(FakePlatform::kLoginTarget), Step::Login},
      {"GET", std::string(FakePlatform::kLoginTarget), std::nullopt},  // not a login
      {"POST", "/platform/k_shuazuan_lochuli.asp?chuli=logout", std::nullopt},
      {"GET", std::string(FakePlatform::kClockTarget), Step::Clock},
      {"GET", "/platform/k_jieshou.asp?id=3", Step::Accept},
      {"POST", "/platform/pjieshou.asp?id=4", Step::Accept},
      {"GET", "/platform/Y_jieshou.asp?id=5", Step::Accept},
      {"POST", "/platform/k_renwu.asp?chuli=zhifu&id=3", Step::Confirm},
      {"POST", "/platform/p_renwu.asp?chuli=zhifu&id=4", Step::Confirm},
      {"POST", "/platform/Y_renwu.asp?chuli=zhifu&id=5", Step::Confirm},
      {"GET", "/platform/k_renwu.asp?chuli=other", std::nullopt},
      {"GET", "/platform/login.asp", std::nullopt},
      {"GET", "/elsewhere/k_jieshou.asp?id=3", std::nullopt},
      {"GET", "/platform/deep/k_jieshou.asp?id=3", std::nullopt},
  };
  // My-tasks and list targets for areas 1 to 3 and zones 0 to 3 are built with FakePlatform's own
  // helpers, so the mapping is checked against the targets the fake constructs.
  for (int area = 1; area <= 3; ++area) {
    cases.push_back({"GET", FakePlatform::MyTasksTarget(area), Step::MyTasks});
    for (int zone = 0; zone <= 3; ++zone)
      cases.push_back({"GET", FakePlatform::ListTarget(area, zone, "2010621"), Step::List});
  }
  for (const auto& c : cases) {
    EXPECT_EQ(StepOfRequest(c.method, c.target), c.step) << c.method << " " << c.target;
  }
}

// Misbehaviours of one step are taken in the order added. Each one applies until its times count
// or its span is spent, then the next one applies. Take receives the time explicitly, so spans are
// measured in virtual time without sleeping.
TEST(MisbehaviourPlanTest, CountsAndSpansRunOutInTheOrderGiven) {
  MisbehaviourPlan plan;
  // A fixed time point that all the offsets below are added to.
  const auto t0 = std::chrono::steady_clock::time_point{} + 1h;
  plan.Add(Step::List, {.kind = Kind::Status, .status = 503, .times = 2});
  plan.Add(Step::List, {.kind = Kind::Reset, .duration = 1s});
  plan.Add(Step::List, {.kind = Kind::Empty, .times = 1});

  auto kindAt = [&](std::chrono::milliseconds at) -> std::optional<Kind> {
    const auto due = plan.Take(Step::List, t0 + at, true);
    if (!due) return std::nullopt;
    return due->misbehaviour.kind;
  };
  EXPECT_EQ(kindAt(0ms), Kind::Status);
  EXPECT_EQ(plan.Take(Step::Clock, t0, true), std::nullopt);  // another step behaves
  // This second use spends the Status entry's times=2, so the next List request moves on to the
  // Reset.
  EXPECT_EQ(kindAt(10s), Kind::Status);
  // The reset's span starts at its first use, not when it was added.
  const auto first = plan.Take(Step::List, t0 + 20s, true);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->misbehaviour.kind, Kind::Reset);
  // spanLeft is the part of the span still to run, counted from the first use: 1000ms at 20s, and
  // 1000 - 600 = 400ms at 20.6s.
  EXPECT_EQ(first->spanLeft, 1000ms);
  const auto later = plan.Take(Step::List, t0 + 20s + 600ms, true);
  ASSERT_TRUE(later);
  EXPECT_EQ(later->spanLeft, 400ms);
  // The span ends at exactly 1000ms after its first use, so a request at that instant already
  // passes on to Empty.
  EXPECT_EQ(kindAt(20s + 1000ms), Kind::Empty);   // the span is over
  // Empty had times=1, which the previous request spent.
  EXPECT_EQ(kindAt(20s + 1001ms), std::nullopt);  // everything spent: the step behaves
  // Met counts the requests that met a misbehaviour: two Status, two Reset and one Empty make 5.
  // Takes that found nothing are not counted.
  EXPECT_EQ(plan.Met(Step::List), 5u);
  EXPECT_EQ(plan.Met(Step::Clock), 0u);

  // Added after everything else was spent, with neither times nor for, so it is due at once.
  plan.Add(Step::List, {.kind = Kind::Reset});
  EXPECT_EQ(kindAt(30s), Kind::Reset);
  // Clear drops the queued misbehaviours and also resets the Met counts.
  plan.Clear();
  EXPECT_EQ(kindAt(30s), std::nullopt);
  EXPECT_EQ(plan.Met(Step::List), 0u);
}

// Take's last argument is false for the first request of a connection.
TEST(MisbehaviourPlanTest, KeepAliveCloseLetsTheFirstRequestOfAConnectionPassUncounted) {
  MisbehaviourPlan plan;
  const auto t0 = std::chrono::steady_clock::time_point{} + 1h;
  plan.Add(Step::List, {.kind = Kind::KeepAliveClose, .times = 1});
  plan.Add(Step::List, {.kind = Kind::Status, .status = 500});
  // The KeepAliveClose at the head lets this first request pass uncounted, and the Status queued
  // behind it is not reached either.
  EXPECT_EQ(plan.Take(Step::List, t0, false), std::nullopt);
  EXPECT_EQ(plan.Met(Step::List), 0u);
  const auto due = plan.Take(Step::List, t0, true);
  ASSERT_TRUE(due);
  EXPECT_EQ(due->misbehaviour.kind, Kind::KeepAliveClose);
  // With the single KeepAliveClose spent, even a connection's first request meets the Status.
  EXPECT_EQ(plan.Take(Step::List, t0, false)->misbehaviour.kind, Kind::Status);
}

}  // namespace
}  // namespace velkor::fake
