// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velkor::notify::testing {

// Debian's dunst, a real desktop notification daemon, on a test's private bus and X display,
// with a configuration in the test's directory; stopped when the object goes. Asked what it
// holds through its own control tool, dunstctl.
class DunstDaemon {
 public:
  DunstDaemon(const std::filesystem::path& dir, const std::string& busAddress, const std::string& display);
  ~DunstDaemon();
  DunstDaemon(const DunstDaemon&) = delete;
  DunstDaemon& operator=(const DunstDaemon&) = delete;

  // dunst, dunstctl and the tools dunstctl calls.
  [[nodiscard]] static bool Installed();

  // True once dunst owns org.freedesktop.Notifications on the bus, false after timeout.
  [[nodiscard]] bool WaitUntilServing(std::chrono::milliseconds timeout) const;
  // dunstctl's standard output for these arguments; nullopt when it fails or outlasts timeout.
  [[nodiscard]] std::optional<std::string> Control(const std::vector<std::string>& arguments,
                                                   std::chrono::milliseconds timeout) const;
  // True once "dunstctl count WHICH" (displayed, history, waiting) says count, false after timeout.
  [[nodiscard]] bool WaitForCount(const std::string& which, int count, std::chrono::milliseconds timeout) const;
  // What dunst wrote to its standard error, for a failure's message.
  [[nodiscard]] std::string Log() const;

 private:
  [[nodiscard]] std::vector<std::string> Environment() const;

  std::filesystem::path m_dir;
  std::string m_busAddress;
  std::string m_display;
  pid_t m_pid = 0;
};

// The string field key ("summary", "body", "appname") of every notification in the JSON that
// "dunstctl history" prints, in its order; nullopt when the text is not such JSON.
[[nodiscard]] std::optional<std::vector<std::string>> HistoryField(const std::string& historyJson,
                                                                   const std::string& key);

}  // namespace velkor::notify::testing
