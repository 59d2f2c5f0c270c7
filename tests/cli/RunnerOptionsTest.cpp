// SPDX-License-Identifier: MIT
#include "cli/RunnerOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    EXPECT_EQ(parsed.options.delaySeconds, c.delay) << ::testing::PrintToString(c.args);
  }
}

TEST(RunnerOptions, RefusesWhatItDoesNotUnderstand) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--delay"}, {"--delay", "-1"}, {"--delay", "2.5"}, {"--delay="}, {"--delay", "x"}, {"--fast"}, {"run"}}) {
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
       {"--delay SECONDS", "--help", "Configuration.dll", "VELKOR_HOME", "XDG_DATA_HOME", "VELKOR_PLATFORM_URL",
        "Ctrl-C", "SIGTERM", "Exit status", "velkor-grab settings set KEY=VALUE", "velkor-grab settings password"}) {
    EXPECT_NE(help.find(piece), std::string::npos) << piece;
  }
}

}  // namespace
}  // namespace velkor::cli
