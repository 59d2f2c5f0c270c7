// SPDX-License-Identifier: MIT
#include "http/FormEscape.h"

#include <gtest/gtest.h>

#include <string>

namespace velkor::http {
namespace {

TEST(FormEscape, EscapesByteByByte) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"a b+c", "a%20b%2Bc"},
      {"~", "%7E"},
      {"*,-./@_", "*,-./@_"},  // kept, unlike most URL encoders
      {"AZaz09", "AZaz09"},
      {":;<=>?[\\]^`{|}", "%3A%3B%3C%3D%3E%3F%5B%5C%5D%5E%60%7B%7C%7D"},
      {"\xD5\xC5\xC8\xFD", "%D5%C5%C8%FD"},  // 张三
      {"\x81\x40", "%81@"},                  // 丂: the second byte is the ASCII "@"
      {std::string("\0\x7F", 2), "%00%7F"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormEscape(c.text), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace velkor::http
