// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LockedStream.h"
#include "support/RunningProgram.h"
#include "cli/HeadlessRun.h"
#include "grabbing/DateStamp.h"
#include "settings/SettingsFile.h"
#include "support/RecordingClockSetter.h"
#include "support/TempDir.h"
#include "text/Encoding.h"
#include "tools/fake-platform/FakePlatform.h"

// The headless runner against the fake platform: in this process (RunHeadless with a
// recording clock setter) or as the program itself.
namespace velkor::cli {

inline std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

// Settings that the fake platform's account "demo" can work with: Taobao, zone 0, one task.
inline settings::Settings Saved(const char* user) {
  settings::Settings s;
  s.userName = G(user);
  s.password = G("demo123");
  s.takerAccount = "buyer";
  s.shopArea = 1;
  s.zones = {true, false, false, false};
  s.praiseNowText = true;
  s.depositMin = "0";
  s.depositMax = "1000";
  s.targetCount = "1";
  s.perPublisherLimit = "1";
  return s;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class HeadlessRunTest : public ::testing::Test {
 protected:
  HeadlessRunTest() {
    using namespace std::chrono_literals;
    m_config.runDirectory = m_dir.path();
    m_config.baseUrl = m_platform.baseUrl();
    m_config.request.timeout = 3000ms;
    m_config.pacing.throttlePause = 20ms;
    m_config.pacing.perDelaySecond = 10ms;
    m_config.pacing.claimRetryWait = 30ms;
    m_config.today = [] { return grabbing::LocalDate{2010, 6, 21}; };
  }

  [[nodiscard]] std::filesystem::path SettingsFile() const { return m_dir.path() / "Configuration.dll"; }

  void SaveConfiguration(const settings::Settings& s) {
    const settings::SaveResult saved = settings::SaveSettings(SettingsFile(), s);
    ASSERT_TRUE(saved.written) << saved.error;
  }

  int Run(const RunnerOptions& options, const StopRequestWait& waitForStop = NoStop(),
          const RunNotifications& notifications = {}) {
    const ExitAtOnce exitAtOnce = [](int status) { ADD_FAILURE() << "exited at once with " << status; };
    const RunnerSurroundings around{.passwords = m_passwords,
                                    .clock = m_clock,
                                    .waitForStop = waitForStop,
                                    .exitAtOnce = exitAtOnce,
                                    .out = m_out,
                                    .err = m_err};
    return RunHeadless(options, m_config, around, notifications);
  }

  static StopRequestWait NoStop() {
    return [](std::chrono::milliseconds timeout) {
      std::this_thread::sleep_for(std::min(timeout, std::chrono::milliseconds(5)));
      return 0;
    };
  }

  // Asks once to stop (SIGTERM) as soon as `until` holds, or once `giveUpAfter` has passed,
  // so that a run whose condition never comes ends and fails its checks instead of hanging.
  static StopRequestWait StopWhen(std::function<bool()> until,
                                  std::chrono::milliseconds giveUpAfter = std::chrono::seconds(20)) {
    auto asked = std::make_shared<bool>(false);
    const auto deadline = std::chrono::steady_clock::now() + giveUpAfter;
    return [until = std::move(until), asked, deadline](std::chrono::milliseconds timeout) {
      std::this_thread::sleep_for(std::min(timeout, std::chrono::milliseconds(2)));
      if (*asked || (!until() && std::chrono::steady_clock::now() < deadline)) return 0;
      *asked = true;
      return 15;  // SIGTERM
    };
  }

  testing::TempDir m_dir;
  fake::FakePlatform m_platform;
  engine::EngineConfig m_config;
  settings::MemoryPasswordStore m_passwords{false};
  testing::RecordingClockSetter m_clock;
  testing::LockedStream m_out;
  testing::LockedStream m_err;
};

// The program against the fake platform. Its clock page holds no valid time, so the
// program never sets the clock, whatever rights the test has.
class VelkorGrabRun : public HeadlessRunTest {
 protected:
  VelkorGrabRun() { m_platform.SetClockText("no time here"); }

  std::unique_ptr<testing::RunningProgram> Start(const std::vector<std::string>& arguments = {},
                                                 const std::string& errName = "err") {
    auto program = std::make_unique<testing::RunningProgram>(
        VELKOR_GRAB_PROGRAM,
        std::vector<std::string>{"VELKOR_HOME=" + m_dir.path().string(), "VELKOR_PLATFORM_URL=" + m_platform.baseUrl()},
        m_dir.path() / errName, arguments);
    EXPECT_TRUE(program->started());
    return program;
  }

  static fake::Answer Never(fake::Answer answer) {
    answer.delay = std::chrono::seconds(120);
    return answer;
  }
};

}  // namespace velkor::cli
