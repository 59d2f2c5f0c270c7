// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velkor::testing {

// A program started in the background with its arguments and extra environment variables,
// its standard output on a pipe the test reads (or closes) and its standard error in a
// file. The destructor kills and reaps a program that is still running.
class RunningProgram {
 public:
  RunningProgram(const std::string& program, const std::vector<std::string>& extraEnvironment,
                 const std::filesystem::path& errFile, const std::vector<std::string>& arguments = {});
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  [[nodiscard]] bool started() const { return m_pid > 0; }
  [[nodiscard]] pid_t pid() const { return m_pid; }
  // The next line of standard output (without its LF), or nothing by the bound.
  [[nodiscard]] std::optional<std::string> ReadLine(std::chrono::milliseconds bound);
  // Closes the test's end of the pipe: the program's next write finds no reader.
  void CloseOutput();
  void Signal(int signal) const;
  // The wait status once the program has ended, or nothing when it still runs at the bound.
  [[nodiscard]] std::optional<int> WaitForExit(std::chrono::milliseconds bound);

 private:
  pid_t m_pid = -1;
  int m_pidFd = -1;
  int m_out = -1;
  std::string m_pending;
  std::optional<int> m_status;
};

}  // namespace velkor::testing
