// SPDX-License-Identifier: MIT
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace velkor::cli {

// A password as typed (UTF-8), or why none was read (UTF-8). The caller wipes the
// password's bytes when it is done with them.
struct [[nodiscard]] PasswordReading {
  std::optional<std::string> password;
  std::string error;
};

// Asks on prompt for the password and reads it from the terminal on fd without echo,
// twice, and gives it when both readings agree. The terminal's modes come back as they
// were, also when a signal (Ctrl-C, a hang-up) ends the program during the prompt.
[[nodiscard]] PasswordReading ReadPasswordFromTerminal(int fd, std::ostream& prompt);

// The first line of in, without its line end (LF or CR LF); nothing there reads as the
// empty password.
[[nodiscard]] PasswordReading ReadPasswordFromStream(std::istream& in);

}  // namespace velkor::cli
