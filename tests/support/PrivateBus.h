// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace velkor::testing {

// A D-Bus session bus of the test's own (dbus-daemon with a configuration in the test's
// directory), stopped when the object goes; no test ever reaches the user's own bus.
// policy is the <policy> element of its configuration.
class PrivateBus {
 public:
  PrivateBus(const std::filesystem::path& dir, const std::string& policy = kSessionPolicy);
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // The policy of the standard session bus.
  static constexpr const char* kSessionPolicy =
      "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
      "<allow own=\"*\"/></policy>";

  [[nodiscard]] static bool Installed();
  [[nodiscard]] bool started() const { return m_started; }
  [[nodiscard]] std::string address() const { return "unix:path=" + m_socket.string(); }

 private:
  std::filesystem::path m_socket;
  pid_t m_pid = 0;
  bool m_started = false;
};

}  // namespace velkor::testing
