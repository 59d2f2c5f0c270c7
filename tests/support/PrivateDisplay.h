// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace velkor::testing {

// An X display of the test's own (Xvfb on a display number the server picks itself, never
// the user's), stopped when the object goes.
class PrivateDisplay {
 public:
  explicit PrivateDisplay(std::chrono::milliseconds startTimeout = std::chrono::seconds(10));
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  [[nodiscard]] static bool Installed();
  [[nodiscard]] bool started() const { return !m_name.empty(); }
  // The value for DISPLAY, e.g. ":3"; empty when the server did not start.
  [[nodiscard]] const std::string& name() const { return m_name; }

 private:
  pid_t m_pid = 0;
  std::string m_name;
};

}  // namespace velkor::testing
