// SPDX-License-Identifier: MIT
#include "Utf8ToLocalText.h"

#include "text/Encoding.h"

namespace velkor::text {

std::string Utf8ToLocalText(std::string_view bytes) {
  std::string text = Utf8ToGbk(bytes);
  // GBK trail bytes start at 0x40, so a zero byte here is always a NUL character and never part of
  // a pair.
  if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  return text;
}

}  // namespace velkor::text
