// SPDX-License-Identifier: MIT
// Which pacing a run uses: the settings file's 自适应刷新 (adaptive when it says nothing) unless
// --pacing (or --delay) says otherwise.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "HeadlessRunFixture.h"
#include "grabbing/PacingMemory.h"
#include "settings/AdvancedSettings.h"

namespace velkor::cli {
namespace {

using namespace std::chrono_literals;

constexpr char kAdaptiveLine[] = "自适应刷新：间隔调整为";

TEST_F(HeadlessRunTest, ThePacingComesFromTheOptionElseFromTheSettingsFile) {
  enum class Key { None, True, False };  // 自适应刷新 in the file's section [高级]
  struct Case {
    const char* name;
    Key key;
    std::optional<PacingChoice> option;
    const char* said;  // the runner's line on standard error
    bool adaptive;     // the adaptive pacing's line shows in the log
  };
  const std::string smart = "刷新方式：智能刷新（连续刷新，被限流后暂停 2 秒再刷新同一页）";
  const std::string adaptive = "刷新方式：自适应刷新（学习平台允许的刷新速度，保持在限流之下）";
  const std::vector<Case> cases = {
      {"the file's 自适应刷新=真", Key::True, std::nullopt, "，来自配置文件的 [高级] 自适应刷新=真", true},
      {"the file's 自适应刷新=假", Key::False, std::nullopt, "，来自配置文件的 [高级] 自适应刷新=假", false},
      {"a file without it: the default", Key::None, std::nullopt, "，默认", true},
      {"--pacing smart over the file", Key::True, PacingChoice{PacingMode::Smart, ""}, "", false},
      {"--pacing adaptive over the file", Key::False, PacingChoice{PacingMode::Adaptive, ""}, "", true},
  };
  auto s = Saved("demo");
  s.targetCount = "5";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(SettingsFile());
    std::filesystem::remove(m_dir.path() / "Pacing.ini");  // each case learns from the start
    SaveConfiguration(s);
    if (c.key != Key::None) {
      ASSERT_TRUE(settings::SaveAdvancedSettings(SettingsFile(), {.adaptivePacing = c.key == Key::True}));
    }
    // Three list pages a minute, then the throttle page: every pacing meets it at the fourth.
    m_platform.SetThrottle(fake::ThrottleLimit{3, 60s, 0ms});
    const std::size_t throttledBefore = m_platform.ThrottledAnswers();
    m_out.Clear();
    m_err.Clear();
    RunnerOptions options;
    options.pacing = c.option;
    EXPECT_EQ(Run(options, StopWhen([&] { return m_platform.ThrottledAnswers() >= throttledBefore + 3; })),
              kExitWorkEnded);
    const std::string line = "velkor-grab: " + (c.adaptive ? adaptive : smart) + c.said + "\n";
    EXPECT_NE(m_err.str().find(line), std::string::npos) << m_err.str();
    // The adaptive pacing says its gap as soon as the first throttle page has set one.
    EXPECT_EQ(m_out.str().find(kAdaptiveLine) != std::string::npos, c.adaptive) << m_out.str();
  }
  // The fixed delay comes from an option alone.
  m_err.Clear();
  RunnerOptions fixed;
  fixed.pacing = PacingChoice{PacingMode::Fixed, "1"};
  const std::size_t throttledBefore = m_platform.ThrottledAnswers();
  EXPECT_EQ(Run(fixed, StopWhen([&] { return m_platform.ThrottledAnswers() >= throttledBefore + 3; })), kExitWorkEnded);
  EXPECT_NE(m_err.str().find("velkor-grab: 刷新方式：固定延迟（被限流后等待 1 秒再刷新下一个收货区）\n"),
            std::string::npos)
      << m_err.str();
}

TEST_F(HeadlessRunTest, TheFileSaysWhereTheAdaptivePacingCameFrom) {
  auto s = Saved("demo");
  SaveConfiguration(s);
  ASSERT_TRUE(settings::SaveAdvancedSettings(SettingsFile(), {.adaptivePacing = true}));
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

// Beside the pacing, the runner says where the adaptive pacing starts: from what the run
// directory remembers of this platform's pace. A memory file that cannot be read is said
// once, by the work when its scan starts.
TEST_F(HeadlessRunTest, TheAdaptivePacingSaysTheGapItStartsFrom) {
  enum class Memory { None, ThreeHoursOld, Unreadable };
  struct Case {
    const char* name;
    PacingMode mode;
    Memory memory;
    const char* said;  // the runner's line after the pacing on standard error; nothing: no such line
  };
  const std::vector<Case> cases = {
      {"nothing remembered", PacingMode::Adaptive, Memory::None,
       "自适应刷新：还没有学得的间隔，先连续刷新，第一次被限流时按此前一秒的刷新次数定下间隔"},
      {"a gap remembered", PacingMode::Adaptive, Memory::ThreeHoursOld,
       "自适应刷新：从上次学得的间隔 120 毫秒（约 8.3 次/秒）开始（3 小时前学得）"},
      {"smart pacing", PacingMode::Smart, Memory::ThreeHoursOld, nullptr},
      {"a file that cannot be read", PacingMode::Adaptive, Memory::Unreadable, nullptr},
  };
  const std::filesystem::path memoryFile = m_dir.path() / "Pacing.ini";
  auto s = Saved("demo");
  SaveConfiguration(s);
  int seller = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(memoryFile);
    if (c.memory == Memory::ThreeHoursOld) {
      const auto learnedAt = std::chrono::system_clock::now() - 3h - 1min;
      ASSERT_TRUE(grabbing::PacingMemory(m_dir.path(), m_platform.baseUrl(), [&] { return learnedAt; })
                      .Remember({120ms, 1}));
    }
    if (c.memory == Memory::Unreadable) std::filesystem::create_directory(memoryFile);
    fake::TaskSpec task;
    task.publisher = "seller_" + std::to_string(++seller);
    m_platform.AddTask(task);
    m_out.Clear();
    m_err.Clear();
    RunnerOptions options;
    options.pacing = PacingChoice{c.mode, ""};
    EXPECT_EQ(Run(options), kExitWorkEnded);
    const std::string err = m_err.str();
    const std::string pacing = "velkor-grab: 刷新方式：";
    ASSERT_NE(err.find(pacing), std::string::npos) << err;
    const std::size_t next = err.find('\n', err.find(pacing)) + 1;
    const std::string starting = "velkor-grab: " + std::string(c.said ? c.said : "") + "\n";
    EXPECT_EQ(err.compare(next, starting.size(), starting) == 0, c.said != nullptr) << err;
    EXPECT_EQ(err.find("自适应刷新：读不出"), std::string::npos) << err;
    const std::string out = m_out.str();
    const std::size_t unreadable = out.find("自适应刷新：读不出记住的间隔（" + memoryFile.string());
    EXPECT_EQ(unreadable != std::string::npos, c.memory == Memory::Unreadable) << out;
  }
}

}  // namespace
}  // namespace velkor::cli
