// SPDX-License-Identifier: MIT
#include "text/IntegerValue.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace velkor::text {
namespace {

TEST(IntegerValue, ReadsSignAndDigitsUpToTheFirstOtherByte) {
  struct Case {
    std::string text;
    int expected;
  };
  const Case cases[] = {
      {"12.50", 12},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {" 7", 7},
      {"\t\r\n 42", 42},
      {"-3", -3},
      {"+8", 8},
      {"- 3", 0},
      {"05", 5},
      {"\xA3\xB1\xA3\xB2", 12},              // full-width 12
      {"\xA3\xAD\xA3\xB5", -5},              // full-width minus and 5
      {"\xA1\xA1\xA3\xB9", 9},               // ideographic space, full-width 9
      {"1\xA3\xB2" "3", 123},                // mixed widths
      {"1\xD5\xC5" "3", 1},                  // a Chinese character stops the reading
      {"\xD5", 0},                           // a lone lead byte
      {"99999999999999999999", INT_MAX},     // saturates
      {"-99999999999999999999", INT_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntegerValue(c.text), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace velkor::text
