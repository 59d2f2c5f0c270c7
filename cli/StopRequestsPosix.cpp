// SPDX-License-Identifier: MIT
#include <pthread.h>
#include <signal.h>
#include <time.h>

#include "cli/StopRequests.h"

namespace velkor::cli {
namespace {

// Blocks SIGINT and SIGTERM in the constructing thread, so threads started later inherit the block
// and only the main thread's Wait takes the signals, through sigtimedwait. Release unblocks them
// once, after which a signal still pending or sent later has its ordinary effect.
sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

}  // namespace

// Blocked, and taken synchronously by the main thread's Wait.
StopRequests::StopRequests() {
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

StopRequests::~StopRequests() = default;

int StopRequests::Wait(std::chrono::milliseconds timeout) {
  const sigset_t signals = StopSignals();
  // The milliseconds are split into seconds and nanoseconds: for example, 1500 ms becomes 1 s and
  // 500 × 1000000 = 500000000 ns.
  timespec wait{static_cast<time_t>(timeout.count() / 1000), static_cast<long>(timeout.count() % 1000) * 1000000L};
  const int signal = sigtimedwait(&signals, nullptr, &wait);
  // The -1 of a time-out or an interruption is reported as 0, meaning no request came.
  return signal > 0 ? signal : 0;
}

void StopRequests::Release() {
  if (!m_taken) return;
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
  m_taken = false;
}

}  // namespace velkor::cli
