// SPDX-License-Identifier: MIT
#include <windows.h>

#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>

#include "cli/StopRequests.h"

namespace velkor::cli {
namespace {

// The console's handler runs on a thread of its own that Windows starts; it hands the
// request to Wait through this queue.
std::mutex g_mutex;
std::condition_variable g_arrived;
std::deque<int> g_requests;

BOOL WINAPI OnConsoleControl(DWORD event) {
  const int signal = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
  {
    const std::lock_guard lock(g_mutex);
    g_requests.push_back(signal);
  }
  g_arrived.notify_all();
  // After a close, log-off or shut-down Windows ends the process as soon as the handler
  // returns: it waits instead, so that the run stops as after Ctrl-C and the program
  // ends by itself (Windows allows some seconds).
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(INFINITE);
  return TRUE;
}

}  // namespace

StopRequests::StopRequests() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

StopRequests::~StopRequests() { Release(); }

int StopRequests::Wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(g_mutex);
  if (!g_arrived.wait_for(lock, timeout, [] { return !g_requests.empty(); })) return 0;
  const int signal = g_requests.front();
  g_requests.pop_front();
  return signal;
}

void StopRequests::Release() {
  if (!m_taken) return;
  SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  m_taken = false;
}

}  // namespace velkor::cli
