// SPDX-License-Identifier: MIT
// Which pacing a run uses: the settings file's 自适应刷新 unless --pacing (or --delay) says otherwise.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "HeadlessRunFixture.h"

namespace velkor::cli {
namespace {

using namespace std::chrono_literals;

constexpr char kAdaptiveLine[] = "自适应刷新：间隔调整为";

TEST_F(HeadlessRunTest, ThePacingComesFromTheOptionElseFromTheSettingsFile) {
  struct Case {
    const char* name;
    bool fileAdaptive;
    std::optional<PacingChoice> option;
    const char* said;  // the runner's line on standard error
    bool adaptive;     // the adaptive pacing's line shows in the log
  };
  const std::vector<Case> cases = {
      {"the file's 自适应刷新=真", true, std::nullopt, "刷新方式：自适应刷新", true},
      {"a file without it", false, std::nullopt, "刷新方式：智能刷新", false},
      {"--pacing smart over the file", true, PacingChoice{PacingMode::Smart, ""}, "刷新方式：智能刷新", false},
      {"--pacing adaptive", false, PacingChoice{PacingMode::Adaptive, ""}, "刷新方式：自适应刷新", true},
      {"--pacing fixed:1 over the file", true, PacingChoice{PacingMode::Fixed, "1"}, "刷新方式：固定延迟", false},
  };
  auto s = Saved("demo");
  s.targetCount = "5";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.adaptivePacing = c.fileAdaptive;
    SaveConfiguration(s);
    // Three list pages a minute, then the throttle page: every pacing meets it at the fourth.
    m_platform.SetThrottle(fake::ThrottleLimit{3, 60s, 0ms});
    const std::size_t throttledBefore = m_platform.ThrottledAnswers();
    m_out.Clear();
    m_err.Clear();
    RunnerOptions options;
    options.pacing = c.option;
    EXPECT_EQ(Run(options, StopWhen([&] { return m_platform.ThrottledAnswers() >= throttledBefore + 3; })),
              kExitWorkEnded);
    EXPECT_NE(m_err.str().find(c.said), std::string::npos) << m_err.str();
    // The adaptive pacing says its gap as soon as the first throttle page has set one.
    EXPECT_EQ(m_out.str().find(kAdaptiveLine) != std::string::npos, c.adaptive) << m_out.str();
  }
}

TEST_F(HeadlessRunTest, TheFileSaysWhereTheAdaptivePacingCameFrom) {
  auto s = Saved("demo");
  s.adaptivePacing = true;
  SaveConfiguration(s);
  m_platform.AddTask(fake::TaskSpec{});
  EXPECT_EQ(Run({}), kExitWorkEnded);
  EXPECT_NE(m_err.str().find("[高级] 自适应刷新=真"), std::string::npos) << m_err.str();
  m_err.Clear();
  // An option leaves the file out of it, and the file as it was.
  const std::string before = ReadFile(SettingsFile());
  RunnerOptions options;
  options.pacing = PacingChoice{PacingMode::Adaptive, ""};
  fake::TaskSpec another;
  another.publisher = "another_seller";  // the first one is at its daily limit of 1
  m_platform.AddTask(another);
  EXPECT_EQ(Run(options), kExitWorkEnded);
  EXPECT_EQ(m_err.str().find("[高级]"), std::string::npos) << m_err.str();
  EXPECT_EQ(ReadFile(SettingsFile()), before);
}

}  // namespace
}  // namespace velkor::cli
