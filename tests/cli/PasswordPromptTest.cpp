// SPDX-License-Identifier: MIT
#include "cli/PasswordPrompt.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <sstream>
#include <string>
#include <thread>

namespace velkor::cli {
namespace {

using namespace std::chrono_literals;

// A pseudo-terminal: the test types on the master side, the prompt reads the other.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    // If any step fails, m_terminal stays -1, so ok() is false and each test stops at its first
    // assertion.
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) return;
    // O_NOCTTY keeps the terminal side from becoming the test process's controlling terminal.
    m_terminal = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
  }
  ~PseudoTerminal() {
    if (m_terminal >= 0) ::close(m_terminal);
    if (m_master >= 0) ::close(m_master);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  [[nodiscard]] bool ok() const { return m_terminal >= 0; }
  [[nodiscard]] int terminal() const { return m_terminal; }

  [[nodiscard]] bool Echoes() const {
    termios modes{};
    ::tcgetattr(m_terminal, &modes);
    return (modes.c_lflag & ECHO) != 0;
  }

  // Waits, at most 5 s, until the prompt has turned the echo off: typing earlier would
  // be echoed whatever the prompt does afterwards.
  [[nodiscard]] bool WaitForEchoOff() const {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (Echoes()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }

  void Type(const std::string& keys) const {
    ASSERT_EQ(::write(m_master, keys.data(), keys.size()), ssize_t(keys.size()));
  }

  // Everything the terminal has shown so far.
  [[nodiscard]] std::string Shown() const {
    // A zero poll timeout reads only what is already waiting on the master side and returns
    // without blocking once nothing is left.
    std::string shown;
    pollfd ready{m_master, POLLIN, 0};
    char buffer[256];
    while (::poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0) {
      const ssize_t n = ::read(m_master, buffer, sizeof buffer);
      if (n <= 0) break;
      shown.append(buffer, static_cast<std::size_t>(n));
    }
    return shown;
  }

 private:
  int m_master = -1;
  int m_terminal = -1;
};

// The prompt blocks reading the terminal until keys arrive, so it runs on its own thread while
// this one waits for echo off and then types.
PasswordReading ReadTyped(const PseudoTerminal& tty, const std::string& keys, std::ostringstream& prompt) {
  std::future<PasswordReading> reading =
      std::async(std::launch::async, [&] { return ReadPasswordFromTerminal(tty.terminal(), prompt); });
  EXPECT_TRUE(tty.WaitForEchoOff()) << "the prompt never turned the echo off";
  tty.Type(keys);
  if (reading.wait_for(5s) != std::future_status::ready) {
    ADD_FAILURE() << "the prompt did not return";
    // Two line ends satisfy both readings of a blocked prompt, so get() below cannot hang after
    // the failure is recorded.
    tty.Type("\n\n");  // lets the thread end before the terminal goes
  }
  return reading.get();
}

TEST(PasswordPrompt, ReadsThePasswordTwiceWithoutShowingItAndRestoresTheEcho) {
  PseudoTerminal tty;
  ASSERT_TRUE(tty.ok());
  ASSERT_TRUE(tty.Echoes());
  std::ostringstream prompt;
  const PasswordReading reading = ReadTyped(tty, "秘密 pw1\n秘密 pw1\n", prompt);
  EXPECT_EQ(reading.password, "秘密 pw1");
  EXPECT_EQ(reading.error, "");
  const std::string shown = tty.Shown();
  EXPECT_EQ(shown.find("pw1"), std::string::npos) << shown;
  EXPECT_EQ(shown, "\r\n\r\n");  // only the line ends come back, so the cursor moves on
  EXPECT_TRUE(tty.Echoes());
  EXPECT_EQ(prompt.str(), "密码：再输入一次密码：");
}

TEST(PasswordPrompt, TwoDifferentReadingsGiveNoPassword) {
  PseudoTerminal tty;
  ASSERT_TRUE(tty.ok());
  std::ostringstream prompt;
  const PasswordReading reading = ReadTyped(tty, "first\nsecond\n", prompt);
  EXPECT_EQ(reading.password, std::nullopt);
  EXPECT_EQ(reading.error, "两次输入的密码不一样。");
  EXPECT_TRUE(tty.Echoes());
}

TEST(PasswordPrompt, TheEndOfInputGivesNoPassword) {
  PseudoTerminal tty;
  ASSERT_TRUE(tty.ok());
  std::ostringstream prompt;
  const PasswordReading reading = ReadTyped(tty, "\x04", prompt);  // Ctrl-D on an empty line
  EXPECT_EQ(reading.password, std::nullopt);
  EXPECT_NE(reading.error, "");
  EXPECT_TRUE(tty.Echoes());
}

TEST(PasswordPrompt, SomethingOtherThanATerminalIsRefusedWithAPointerToStdin) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  std::ostringstream prompt;
  // The read end of a pipe is not a terminal. The prompt is refused before anything is written,
  // and the error points to reading from standard input instead.
  const PasswordReading reading = ReadPasswordFromTerminal(pipeEnds[0], prompt);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  EXPECT_EQ(reading.password, std::nullopt);
  EXPECT_NE(reading.error.find("--stdin"), std::string::npos) << reading.error;
  EXPECT_EQ(prompt.str(), "");
}

// Ctrl-C at the prompt ends the program, but never leaves the user's shell without echo.
TEST(PasswordPrompt, AnInterruptDuringThePromptStillRestoresTheEcho) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    PseudoTerminal tty;
    ASSERT_TRUE(tty.ok());
    // The prompt runs in a child process so each signal can end a whole process. The parent, which
    // shares the terminal, then checks the echo after the child is gone.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::ostringstream prompt;
      (void)ReadPasswordFromTerminal(tty.terminal(), prompt);
      ::_exit(0);
    }
    // The signal is sent only after echo is off. Otherwise it could land before the prompt changed
    // any mode, and the final echo check would pass without proving anything.
    const bool echoWentOff = tty.WaitForEchoOff();
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(echoWentOff);
    // The child must die of that same signal. Reaching _exit(0) would mean the read returned
    // instead of being interrupted.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "signal " << signal << ", status " << status;
    EXPECT_TRUE(tty.Echoes()) << "signal " << signal;
  }
}

TEST(PasswordPrompt, StandardInputGivesItsFirstLineWithoutTheLineEnd) {
  // Only the first line counts: a CR before the LF is dropped too, input without a line end is
  // taken whole, empty input gives an empty password, and outer blanks are kept.
  const struct {
    std::string input;
    std::string password;
  } cases[] = {
      {"demo123\n", "demo123"},
      {"demo123\r\nmore\n", "demo123"},
      {"no line end", "no line end"},
      {"", ""},
      {"\n", ""},
      {" blanks kept \n", " blanks kept "},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    EXPECT_EQ(ReadPasswordFromStream(in).password, c.password) << c.input;
  }
}

}  // namespace
}  // namespace velkor::cli
