// SPDX-License-Identifier: MIT
// The runner takes its run directory and platform address from the process environment.
// XDG_DATA_HOME always points into a temporary directory, so the real home is never used.
#include "cli/RunEnvironment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "support/TempDir.h"

namespace velkor::cli {
namespace {

namespace fs = std::filesystem;

// Sets (or, with nullopt, clears) a variable of this process for one scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (m_old) {
      setenv(m_name, m_old->c_str(), 1);
    } else {
      unsetenv(m_name);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

class RunEnvironmentTest : public ::testing::Test {
 protected:
  testing::TempDir m_temp;
  ScopedVariable m_data{"XDG_DATA_HOME", (m_temp.path() / "data").string()};
};

TEST_F(RunEnvironmentTest, VelkorHomeNamesTheRunDirectory) {
  for (const fs::path& home : {m_temp.path() / "运行", m_temp.path() / "not-made-yet" / "run"}) {
    const ScopedVariable velkorHome("VELKOR_HOME", home.string());
    std::ostringstream errors;
    EXPECT_EQ(RunDirectory(errors), home);
    EXPECT_EQ(errors.str(), "");
  }
}

TEST_F(RunEnvironmentTest, OtherwiseTheProgramsWritableDirectory) {
  // The test program lives in the build tree, where it may write.
  const fs::path self = fs::read_symlink("/proc/self/exe").parent_path();
  ASSERT_EQ(access(self.c_str(), W_OK), 0);
  for (const std::optional<std::string>& unset : {std::optional<std::string>(), std::optional<std::string>("")}) {
    const ScopedVariable velkorHome("VELKOR_HOME", unset);
    std::ostringstream errors;
    EXPECT_EQ(RunDirectory(errors), self);
    EXPECT_EQ(errors.str(), "");
  }
  EXPECT_FALSE(fs::exists(m_temp.path() / "data"));
}

TEST_F(RunEnvironmentTest, PlatformAddressFromTheBuildUnlessTheEnvironmentNamesOne) {
  {
    const ScopedVariable url("VELKOR_PLATFORM_URL", std::nullopt);
    EXPECT_EQ(PlatformBaseUrl(), VELKOR_PLATFORM_URL_DEFAULT);
  }
  {
    const ScopedVariable url("VELKOR_PLATFORM_URL", "");
    EXPECT_EQ(PlatformBaseUrl(), VELKOR_PLATFORM_URL_DEFAULT);
  }
  {
    const ScopedVariable url("VELKOR_PLATFORM_URL", "https://platform.example:8443");
    EXPECT_EQ(PlatformBaseUrl(), "https://platform.example:8443");
  }
}

}  // namespace
}  // namespace velkor::cli
