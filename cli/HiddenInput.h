// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace velkor::cli {

// Lines typed at the terminal without echo, for the password prompt; one implementation
// per system (termios on Linux, the console's mode on Windows). The echo comes back as it
// was when the object goes, and also when Ctrl-C or a hang-up ends the program meanwhile.
class HiddenInput {
 public:
  // fd: the terminal's descriptor (standard input is 0; on Windows the console's input).
  explicit HiddenInput(int fd);
  ~HiddenInput();
  HiddenInput(const HiddenInput&) = delete;
  HiddenInput& operator=(const HiddenInput&) = delete;

  [[nodiscard]] bool IsTerminal() const { return m_terminal; }
  // Whether the echo is off now.
  [[nodiscard]] bool EchoOff() const { return m_echoOff; }

  // One line (UTF-8) without its line end; nothing at the end of input or on an error,
  // with error set (Chinese). No copy of the line is left in memory but the one returned.
  [[nodiscard]] std::optional<std::string> ReadLine(std::string& error);

  // A line typed by hand is never longer.
  static constexpr std::size_t kMaxLineBytes = 4096;

 private:
  struct State;  // the system's part
  std::unique_ptr<State> m_state;
  bool m_terminal = false;
  bool m_echoOff = false;
};

}  // namespace velkor::cli
