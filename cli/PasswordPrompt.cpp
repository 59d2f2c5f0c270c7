// SPDX-License-Identifier: MIT
#include "PasswordPrompt.h"

#include <istream>
#include <ostream>

#include "cli/HiddenInput.h"
#include "system/WipeMemory.h"

namespace velkor::cli {
namespace {

void Wipe(std::optional<std::string>& secret) {
  // Only an engaged optional is wiped; an empty one is left alone.
  if (secret) system::WipeString(*secret);
}

}  // namespace

PasswordReading ReadPasswordFromTerminal(int fd, std::ostream& prompt) {
  PasswordReading reading;
  HiddenInput input(fd);
  if (!input.IsTerminal()) {
    reading.error = "标准输入不是终端：要从标准输入读取密码，请加 --stdin。";
    return reading;
  }
  // The prompt is written only after echo is off, so no typed character ever shows.
  if (!input.EchoOff()) {
    reading.error = "无法关闭终端的回显，没有读取密码。";
    return reading;
  }
  prompt << "密码：" << std::flush;
  // On failure ReadLine leaves its reason in reading.error and gives nullopt, so there is nothing
  // to wipe.
  std::optional<std::string> first = input.ReadLine(reading.error);
  if (!first) return reading;
  prompt << "再输入一次密码：" << std::flush;
  std::optional<std::string> second = input.ReadLine(reading.error);
  if (!second) {
    // The first entry is wiped before returning so it does not linger when the second read fails.
    Wipe(first);
    return reading;
  }
  // On a mismatch both entries are wiped and password stays empty.
  if (*first != *second) {
    reading.error = "两次输入的密码不一样。";
    Wipe(first);
    Wipe(second);
    return reading;
  }
  Wipe(second);
  // The agreed copy moves to the caller, who must wipe it. The duplicate was wiped just above.
  reading.password = std::move(first);
  return reading;
}

PasswordReading ReadPasswordFromStream(std::istream& in) {
  PasswordReading reading;
  std::string line;
  // A stream that is empty or already failed leaves line empty: the empty password, with no error
  // set.
  std::getline(in, line);
  // Drops the CR of a CR LF line end.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  reading.password = std::move(line);
  return reading;
}

}  // namespace velkor::cli
