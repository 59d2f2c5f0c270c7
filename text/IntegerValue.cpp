// SPDX-License-Identifier: MIT
#include "IntegerValue.h"

#include <climits>
#include <string>

namespace velkor::text {
namespace {

// Replaces full-width forms and the ideographic space by their ASCII bytes, stepping
// over other double-byte characters whole so that a trail byte is never misread.
std::string NarrowFullWidth(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    if (i + 1 >= text.size()) {  // a lone lead byte at the end
      out.push_back(static_cast<char>(c));
      continue;
    }
    const unsigned char t = static_cast<unsigned char>(text[i + 1]);
    if (c == 0xA3 && t >= 0xA1 && t != 0xFF) {
      out.push_back(static_cast<char>(t - 0x80));
    } else if (c == 0xA1 && t == 0xA1) {
      out.push_back(' ');
    } else {
      out.push_back(static_cast<char>(c));
      out.push_back(static_cast<char>(t));
    }
    ++i;
  }
  return out;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

int IntegerValue(std::string_view text) {
  const std::string s = NarrowFullWidth(text);
  std::size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  long long value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    value = value * 10 + (s[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace velkor::text
