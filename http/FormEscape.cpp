// SPDX-License-Identifier: MIT
#include "FormEscape.h"

namespace velkor::http {
namespace {

// Percent-encodes text byte by byte: KeptAsIs picks the bytes that pass unchanged, and FormEscape
// writes every other byte as three characters.
bool KeptAsIs(unsigned char c) {
  return c == '*' || (c >= ',' && c <= '9') || (c >= '@' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string FormEscape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (const char ch : text) {
    // Unsigned, so bytes 0x80 and up index kHex within range, e.g. 0xD0 gives "%D0".
    const unsigned char c = static_cast<unsigned char>(ch);
    if (KeptAsIs(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

}  // namespace velkor::http
