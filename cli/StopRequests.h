// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

namespace velkor::cli {

// The requests from outside to stop the run, one implementation per system: Ctrl-C and
// SIGTERM on Linux; Ctrl-C, Ctrl-Break and the console window's close (or log-off, shut
// down) on Windows, told as SIGINT and SIGTERM so that the exit statuses are the same
// (130, 143).
class StopRequests {
 public:
  // Takes the requests from now on. On Linux, before any thread starts, so that every
  // thread leaves them to the main thread's Wait.
  StopRequests();
  ~StopRequests();
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;

  // Waits up to timeout for a request: its signal number, 0 when none came.
  [[nodiscard]] int Wait(std::chrono::milliseconds timeout);

  // Gives the requests back their ordinary effect: the program ends at once.
  void Release();

 private:
  bool m_taken = true;
};

}  // namespace velkor::cli
