// SPDX-License-Identifier: MIT
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "cli/HiddenInput.h"
#include "system/WipeMemory.h"

namespace velkor::cli {
namespace {

// The signals that end the program while the prompt waits; their handler puts the echo
// back first, so that the shell is not left without it.
constexpr std::array<int, 4> kEndingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Set before the handlers are installed and read only by them.
int g_terminal = -1;
termios g_savedModes{};

extern "C" void RestoreTerminalAndDie(int signal) {
  ::tcsetattr(g_terminal, TCSANOW, &g_savedModes);
  // SA_RESETHAND made the default action current: raised again, the signal does what it
  // would have done without the prompt once this handler returns.
  ::raise(signal);
}

}  // namespace

struct HiddenInput::State {
  int fd = -1;
  termios saved{};
  std::array<struct sigaction, kEndingSignals.size()> oldActions{};

  void Restore() {
    ::tcsetattr(fd, TCSANOW, &saved);
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) ::sigaction(kEndingSignals[i], &oldActions[i], nullptr);
  }
};

// Echo off (the line end still echoes) for as long as the object lives.
HiddenInput::HiddenInput(int fd) : m_state(std::make_unique<State>()) {
  State& s = *m_state;
  s.fd = fd;
  m_terminal = fd >= 0 && ::isatty(fd) == 1;
  if (!m_terminal || ::tcgetattr(fd, &s.saved) != 0) return;
  g_terminal = fd;
  g_savedModes = s.saved;
  struct sigaction action {};
  action.sa_handler = RestoreTerminalAndDie;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) ::sigaction(kEndingSignals[i], &action, &s.oldActions[i]);
  termios quiet = s.saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  quiet.c_lflag |= ECHONL;
  m_echoOff = ::tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
  if (!m_echoOff) s.Restore();
}

HiddenInput::~HiddenInput() {
  if (m_echoOff) m_state->Restore();
}

std::optional<std::string> HiddenInput::ReadLine(std::string& error) {
  std::string line;
  line.reserve(kMaxLineBytes);  // never reallocated, so no copy of the secret is left behind
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(m_state->fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("无法从终端读取密码：") + std::strerror(errno);
      system::WipeString(line);
      return std::nullopt;
    }
    if (n == 0) {
      if (line.empty()) error = "没有读到密码。";
      return line.empty() ? std::nullopt : std::optional<std::string>(std::move(line));
    }
    if (c == '\n') return line;
    if (line.size() >= kMaxLineBytes) {
      error = "密码太长。";
      system::WipeString(line);
      return std::nullopt;
    }
    line += c;
  }
}

}  // namespace velkor::cli
