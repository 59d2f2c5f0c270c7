// SPDX-License-Identifier: MIT
#include "PasswordPrompt.h"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <istream>
#include <ostream>

namespace velkor::cli {
namespace {

// A terminal line is at most 4095 bytes; more is not a password typed by hand.
constexpr std::size_t kMaxPasswordBytes = 4096;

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

// Echo off (the line end still echoes) for as long as the object lives.
class EchoOff {
 public:
  explicit EchoOff(int fd) : m_fd(fd) {
    if (::tcgetattr(fd, &m_saved) != 0) return;
    g_terminal = fd;
    g_savedModes = m_saved;
    struct sigaction action {};
    action.sa_handler = RestoreTerminalAndDie;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) ::sigaction(kEndingSignals[i], &action, &m_oldActions[i]);
    termios quiet = m_saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    m_ok = ::tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
    if (!m_ok) Restore();
  }
  ~EchoOff() {
    if (m_ok) Restore();
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

  [[nodiscard]] bool ok() const { return m_ok; }

 private:
  void Restore() {
    ::tcsetattr(m_fd, TCSANOW, &m_saved);
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) ::sigaction(kEndingSignals[i], &m_oldActions[i], nullptr);
  }

  int m_fd;
  termios m_saved{};
  std::array<struct sigaction, kEndingSignals.size()> m_oldActions{};
  bool m_ok = false;
};

// One line from fd, without its LF. Nothing before the end of input gives nullopt.
std::optional<std::string> ReadLine(int fd, std::string& error) {
  std::string line;
  line.reserve(kMaxPasswordBytes);  // never reallocated, so no copy of the secret is left behind
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("无法从终端读取密码：") + std::strerror(errno);
      explicit_bzero(line.data(), line.size());
      return std::nullopt;
    }
    if (n == 0) {
      if (line.empty()) error = "没有读到密码。";
      return line.empty() ? std::nullopt : std::optional<std::string>(std::move(line));
    }
    if (c == '\n') return line;
    if (line.size() >= kMaxPasswordBytes) {
      error = "密码太长。";
      explicit_bzero(line.data(), line.size());
      return std::nullopt;
    }
    line += c;
  }
}

void Wipe(std::optional<std::string>& secret) {
  if (secret) explicit_bzero(secret->data(), secret->size());
}

}  // namespace

PasswordReading ReadPasswordFromTerminal(int fd, std::ostream& prompt) {
  PasswordReading reading;
  if (fd < 0 || ::isatty(fd) != 1) {
    reading.error = "标准输入不是终端：要从标准输入读取密码，请加 --stdin。";
    return reading;
  }
  EchoOff echoOff(fd);
  if (!echoOff.ok()) {
    reading.error = "无法关闭终端的回显，没有读取密码。";
    return reading;
  }
  prompt << "密码：" << std::flush;
  std::optional<std::string> first = ReadLine(fd, reading.error);
  if (!first) return reading;
  prompt << "再输入一次密码：" << std::flush;
  std::optional<std::string> second = ReadLine(fd, reading.error);
  if (!second) {
    Wipe(first);
    return reading;
  }
  if (*first != *second) {
    reading.error = "两次输入的密码不一样。";
    Wipe(first);
    Wipe(second);
    return reading;
  }
  Wipe(second);
  reading.password = std::move(first);
  return reading;
}

PasswordReading ReadPasswordFromStream(std::istream& in) {
  PasswordReading reading;
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  reading.password = std::move(line);
  return reading;
}

}  // namespace velkor::cli
