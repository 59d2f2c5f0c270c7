// SPDX-License-Identifier: MIT
// Both front ends take their run directory and platform address from here. The
// environment is injected, so the real HOME and XDG directories are never looked at; the
// full run-directory rule is tested in tests/settings.
#include "engine/RunPlaces.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <map>
#include <optional>
#include <string>

#include "support/TempDir.h"
#include "system/PathText.h"

namespace velkor::engine {
namespace {

namespace fs = std::filesystem;

class RunPlacesTest : public ::testing::Test {
 protected:
  RunPlaces Resolve(const fs::path& programDirectory) {
    return ResolveRunPlaces(programDirectory, [this](const char* name) -> std::optional<std::string> {
      const auto it = m_variables.find(name);
      if (it == m_variables.end()) return std::nullopt;
      return it->second;
    });
  }

  testing::TempDir m_temp;
  // The environment's values are UTF-8, as the system layer reads them on either system.
  std::map<std::string, std::string> m_variables{{"XDG_DATA_HOME", system::PathToUtf8(m_temp.path() / "data")}};
};

TEST_F(RunPlacesTest, VelkorHomeNamesTheRunDirectory) {
  for (const fs::path& home : {m_temp.path() / "运行", m_temp.path() / "not-made-yet" / "run"}) {
    m_variables["VELKOR_HOME"] = system::PathToUtf8(home);
    const RunPlaces places = Resolve(m_temp.path() / "bin");
    EXPECT_EQ(places.runDirectory, home);
    EXPECT_EQ(places.SettingsFile(), home / "Configuration.dll");
    EXPECT_EQ(places.problem, "");
  }
}

TEST_F(RunPlacesTest, OtherwiseTheProgramsWritableDirectory) {
  // The test program lives in the build tree, where it may write.
  const fs::path self = ProgramDirectory();
#ifdef _WIN32
  ASSERT_TRUE(fs::exists(self / "engine_tests.exe"));
#else
  ASSERT_EQ(self, fs::read_symlink("/proc/self/exe").parent_path());
  ASSERT_EQ(access(self.c_str(), W_OK), 0);
#endif
  for (const char* unset : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
    if (unset == nullptr) {
      m_variables.erase("VELKOR_HOME");
    } else {
      m_variables["VELKOR_HOME"] = unset;
    }
    const RunPlaces places = Resolve(self);
    EXPECT_EQ(places.runDirectory, self);
    EXPECT_EQ(places.problem, "");
  }
  EXPECT_FALSE(fs::exists(m_temp.path() / "data"));
}

TEST_F(RunPlacesTest, PlatformAddressFromTheBuildUnlessTheEnvironmentNamesOne) {
  EXPECT_EQ(Resolve(m_temp.path()).platformBaseUrl, VELKOR_PLATFORM_URL_DEFAULT);
  m_variables["VELKOR_PLATFORM_URL"] = "";
  EXPECT_EQ(Resolve(m_temp.path()).platformBaseUrl, VELKOR_PLATFORM_URL_DEFAULT);
  m_variables["VELKOR_PLATFORM_URL"] = "https://platform.example:8443";
  EXPECT_EQ(Resolve(m_temp.path()).platformBaseUrl, "https://platform.example:8443");
}

TEST_F(RunPlacesTest, ThePlatformAddressIsCheckedAndNormalisedBeforeAnythingIsSent) {
  // A trailing "/" would send every request to "//platform/...".
  m_variables["VELKOR_PLATFORM_URL"] = "HTTP://Platform.Example:8080/";
  RunPlaces places = Resolve(m_temp.path());
  EXPECT_EQ(places.platformBaseUrl, "http://platform.example:8080");
  EXPECT_EQ(places.addressError, "");
  for (const char* bad : {"ftp://platform.example", "platform.example", "http://platform.example/platform"}) {
    m_variables["VELKOR_PLATFORM_URL"] = bad;
    places = Resolve(m_temp.path());
    EXPECT_NE(places.addressError, "") << bad;
  }
}

}  // namespace
}  // namespace velkor::engine
