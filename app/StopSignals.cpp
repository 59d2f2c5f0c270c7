// SPDX-License-Identifier: MIT
#include "StopSignals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace velkor::app {
namespace {

constexpr std::array<int, 3> kStopSignals = {SIGTERM, SIGINT, SIGHUP};
int g_pair[2] = {-1, -1};  // [0] written by the handler, [1] read by the main thread

void OnStopSignal(int signal) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(signal);
  // A full pipe already holds a stop request: dropping this one loses nothing.
  (void)!::write(g_pair[0], &byte, 1);
  errno = saved;
}

}  // namespace

StopSignals::StopSignals() {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pair) != 0) return;
  m_notifier = std::make_unique<QSocketNotifier>(g_pair[1], QSocketNotifier::Read);
  connect(m_notifier.get(), &QSocketNotifier::activated, this, &StopSignals::Read);
  struct sigaction action {};
  action.sa_handler = &OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  m_installed = true;
  for (const int signal : kStopSignals) m_installed = ::sigaction(signal, &action, nullptr) == 0 && m_installed;
  // The signals may arrive blocked from the parent (a desktop launcher, a test harness).
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kStopSignals) sigaddset(&set, signal);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

StopSignals::~StopSignals() {
  for (const int signal : kStopSignals) std::signal(signal, SIG_DFL);
  m_notifier.reset();
  for (int& fd : g_pair) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void StopSignals::Read() {
  unsigned char byte = 0;
  while (::read(g_pair[1], &byte, 1) == 1) emit stopRequested(byte);
}

}  // namespace velkor::app
