// SPDX-License-Identifier: MIT
#include "PrivateDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>

extern char** environ;

namespace velkor::testing {
namespace {

constexpr const char* kServer = "/usr/bin/Xvfb";
// Xvfb is told to write its display number to this descriptor in its own process. The write end of
// the pipe is copied there.
constexpr int kDisplayFd = 3;

// Reads the display number Xvfb writes once it accepts clients: digits and a newline.
std::string ReadDisplayNumber(int fd, std::chrono::milliseconds timeout) {
  std::string number;
  // Each poll waits only for what is left of one overall deadline, so bytes that trickle in cannot
  // stretch the timeout.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {};
    pollfd ready{fd, POLLIN, 0};
    // Both a timeout (0) and a poll error give an empty result.
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return {};
    char c = 0;
    if (::read(fd, &c, 1) != 1) return {};  // the server ended without a display
    if (c == '\n') return number;
    // Any byte other than a digit before the newline gives up with an empty result. For example,
    // "12\n" gives "12", while "1a\n" gives an empty string.
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return {};
    number += c;
  }
}

}  // namespace

PrivateDisplay::PrivateDisplay(std::chrono::milliseconds startTimeout) {
  int fds[2];
  // O_CLOEXEC keeps both pipe ends out of the child. The dup2 action below makes a copy without
  // that flag, so only descriptor 3 reaches Xvfb.
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  const std::string displayFd = std::to_string(kDisplayFd);
  char* argv[] = {const_cast<char*>(kServer),     const_cast<char*>("-displayfd"), const_cast<char*>(displayFd.c_str()),
                  const_cast<char*>("-screen"),   const_cast<char*>("0"),          const_cast<char*>("640x480x24"),
                  const_cast<char*>("-nolisten"), const_cast<char*>("tcp"),        nullptr};
  // Its start-up chatter (missing fonts, keymaps) is not the test's output.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], kDisplayFd);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (::posix_spawn(&m_pid, kServer, &actions, nullptr, argv, environ) != 0) m_pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (m_pid != 0) {
    const std::string number = ReadDisplayNumber(fds[0], startTimeout);
    // m_name stays empty on any failure, so started() is false. m_pid may still be set in that
    // case, so the destructor still stops a server that did start.
    if (!number.empty()) m_name = ":" + number;
  }
  ::close(fds[0]);
}

PrivateDisplay::~PrivateDisplay() {
  if (m_pid == 0) return;
  ::kill(m_pid, SIGTERM);
  int status = 0;
  ::waitpid(m_pid, &status, 0);
}

// Lets a test skip when Xvfb is not executable at its fixed path.
bool PrivateDisplay::Installed() { return ::access(kServer, X_OK) == 0; }

}  // namespace velkor::testing
