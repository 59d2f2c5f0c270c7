// SPDX-License-Identifier: MIT
#include "cli/RunnerOptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "settings/Settings.h"

namespace velkor::cli {
namespace {

TEST(RunnerOptions, ReadsHelpAndDelay) {
  struct Case {
    std::vector<std::string> args;
    bool help;
    std::optional<std::string> delay;
  };
  const std::vector<Case> cases = {
      {{}, false, std::nullopt},      {{"--help"}, true, std::nullopt}, {{"-h"}, true, std::nullopt},
      {{"--delay", "3"}, false, "3"}, {{"--delay=0"}, false, "0"},      {{"--delay", "10", "--help"}, true, "10"},
  };
  for (const Case& c : cases) {
    const ParsedArguments parsed = ParseRunnerArguments(c.args);
    EXPECT_EQ(parsed.error, "") << ::testing::PrintToString(c.args);
    EXPECT_EQ(parsed.options.help, c.help) << ::testing::PrintToString(c.args);
    const std::optional<PacingChoice> fixed =
        c.delay ? std::optional(PacingChoice{PacingMode::Fixed, *c.delay}) : std::nullopt;
    EXPECT_EQ(parsed.options.pacing, fixed) << ::testing::PrintToString(c.args);
  }
}

TEST(RunnerOptions, ReadsThePacing) {
  struct Case {
    std::vector<std::string> args;
    PacingChoice pacing;
  };
  const std::vector<Case> cases = {
      {{"--pacing", "smart"}, {PacingMode::Smart, ""}},
      {{"--pacing=adaptive"}, {PacingMode::Adaptive, ""}},
      {{"--pacing", "fixed:5"}, {PacingMode::Fixed, "5"}},
      {{"--pacing=fixed:0"}, {PacingMode::Fixed, "0"}},
      {{"--pacing", "fixed:3600"}, {PacingMode::Fixed, "3600"}},
      {{"--delay", "7"}, {PacingMode::Fixed, "7"}},
  };
  for (const Case& c : cases) {
    const ParsedArguments parsed = ParseRunnerArguments(c.args);
    EXPECT_EQ(parsed.error, "") << ::testing::PrintToString(c.args);
    EXPECT_EQ(parsed.options.pacing, c.pacing) << ::testing::PrintToString(c.args);
  }
}

TEST(RunnerOptions, RefusesAMalformedOrSecondPacingSayingWhy) {
  struct Case {
    std::vector<std::string> args;
    const char* why;
  };
  const std::vector<Case> cases = {
      {{"--pacing"}, "smart、adaptive 或 fixed:秒数"},
      {{"--pacing", "fast"}, "不能是“fast”"},
      {{"--pacing", "Smart"}, "不能是“Smart”"},
      {{"--pacing", "fixed"}, "不能是“fixed”"},
      {{"--pacing", "fixed:"}, "整数"},
      {{"--pacing", "fixed:2.5"}, "整数"},
      {{"--pacing", "fixed:-1"}, "整数"},
      {{"--pacing", "fixed:3601"}, "不能超过 3600 秒"},
      {{"--pacing=fixed:99999999999"}, "不能超过 3600 秒"},
      {{"--delay", "5", "--pacing", "adaptive"}, "只能给一次"},
      {{"--pacing", "adaptive", "--delay", "5"}, "只能给一次"},
      {{"--pacing", "smart", "--pacing", "smart"}, "只能给一次"},
  };
  for (const Case& c : cases) {
    const ParsedArguments parsed = ParseRunnerArguments(c.args);
    EXPECT_NE(parsed.error.find(c.why), std::string::npos) << ::testing::PrintToString(c.args) << ": " << parsed.error;
    EXPECT_FALSE(parsed.options.help);
  }
}

TEST(RunnerOptions, ReadsStatsAndMetrics) {
  const ParsedArguments parsed =
      ParseRunnerArguments({"--stats", "30", "--metrics", "127.0.0.1:9464", "--pacing", "adaptive"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.statsEvery, std::chrono::seconds(30));
  EXPECT_EQ(parsed.options.metrics, (MetricsAddress{"127.0.0.1", 9464}));
  const ParsedArguments equals = ParseRunnerArguments({"--stats=1", "--metrics=[::1]:9100"});
  ASSERT_EQ(equals.error, "");
  EXPECT_EQ(equals.options.statsEvery, std::chrono::seconds(1));
  EXPECT_EQ(equals.options.metrics, (MetricsAddress{"::1", 9100}));
  EXPECT_FALSE(ParseRunnerArguments({}).options.statsEvery);
  EXPECT_FALSE(ParseRunnerArguments({}).options.metrics);
}

TEST(RunnerOptions, RefusesBadStatsAndMetricsValues) {
  struct Case {
    std::vector<std::string> args;
    const char* why;
  };
  const std::vector<Case> cases = {
      {{"--stats"}, "秒数"},
      {{"--stats", "0"}, "1 到 86400"},
      {{"--stats", "1.5"}, "1 到 86400"},
      {{"--stats", "86401"}, "1 到 86400"},
      {{"--stats", "5", "--stats", "5"}, "只能给一次"},
      {{"--metrics"}, "主机:端口"},
      {{"--metrics", "9464"}, "缺少端口"},
      {{"--metrics", ":9464"}, "缺少主机"},
      {{"--metrics", "127.0.0.1:0"}, "端口"},
      {{"--metrics", "127.0.0.1:65536"}, "端口"},
      {{"--metrics", "::1:9464"}, "方括号"},
      {{"--metrics", "a:1", "--metrics", "a:1"}, "只能给一次"},
  };
  for (const Case& c : cases) {
    const ParsedArguments parsed = ParseRunnerArguments(c.args);
    EXPECT_NE(parsed.error.find(c.why), std::string::npos) << ::testing::PrintToString(c.args) << ": " << parsed.error;
  }
}

// Without an option, the settings file's 自适应刷新 decides; an option overrides it.
TEST(PacingChoice, SetsTheSettingsPacingFields) {
  struct Case {
    bool fileAdaptive;
    std::optional<PacingChoice> choice;
    bool adaptive;
    bool delayEnabled;
    const char* delaySeconds;
  };
  const std::vector<Case> cases = {
      {false, std::nullopt, false, false, ""},
      {true, std::nullopt, true, false, ""},
      {true, PacingChoice{PacingMode::Smart, ""}, false, false, ""},
      {false, PacingChoice{PacingMode::Adaptive, ""}, true, false, ""},
      {true, PacingChoice{PacingMode::Fixed, "5"}, false, true, "5"},
  };
  for (const Case& c : cases) {
    settings::Settings s;
    s.adaptivePacing = c.fileAdaptive;
    s.delaySeconds = "9";  // never stored: only an option sets it
    ApplyPacing(c.choice, s);
    EXPECT_EQ(s.adaptivePacing, c.adaptive);
    EXPECT_EQ(s.delayEnabled, c.delayEnabled);
    EXPECT_EQ(s.delaySeconds, c.delaySeconds);
  }
}

TEST(RunnerOptions, RefusesWhatItDoesNotUnderstand) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--delay"}, {"--delay", "-1"}, {"--delay", "2.5"}, {"--delay="}, {"--delay", "x"}, {"--fast"}, {"run"},
           {"--delayed=3"}, {"--statsx", "1"}}) {
    EXPECT_NE(ParseRunnerArguments(args).error, "") << ::testing::PrintToString(args);
  }
}

TEST(RunnerOptions, RefusesADelayOfMoreThanAnHourInChinese) {
  EXPECT_EQ(ParseRunnerArguments({"--delay", "3600"}).error, "");
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--delay", "3601"}, {"--delay=999999999"}, {"--delay", "9999999999"}}) {
    const std::string error = ParseRunnerArguments(args).error;
    EXPECT_NE(error.find("不能超过 3600 秒"), std::string::npos) << error;
  }
}

TEST(RunnerOptions, HelpNamesTheOptionsTheFilesAndTheEnvironment) {
  const std::string help = HelpText();
  for (const char* piece :
       {"--delay SECONDS", "--pacing smart|adaptive|fixed:SECONDS", "--stats SECONDS", "--metrics HOST:PORT",
        "自适应刷新", "自适应刷新=假", "Pacing.ini", "/metrics", "--help", "Configuration.dll", "VELKOR_HOME", "XDG_DATA_HOME", "VELKOR_PLATFORM_URL",
        "Ctrl-C", "SIGTERM", "Exit status", "velkor-grab settings set KEY=VALUE", "velkor-grab settings password"}) {
    EXPECT_NE(help.find(piece), std::string::npos) << piece;
  }
}

}  // namespace
}  // namespace velkor::cli
