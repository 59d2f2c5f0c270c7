// SPDX-License-Identifier: MIT
#include "text/Utf8ToLocalText.h"

#include <gtest/gtest.h>

#include <string>

namespace velkor::text {
namespace {

// The expected values are GBK bytes, and ASCII around a converted character passes through
// unchanged.
TEST(Utf8ToLocalText, ConvertsToGbk) {
  EXPECT_EQ(Utf8ToLocalText("\xE4\xB8\xAD"), "\xD6\xD0");  // 中
  EXPECT_EQ(Utf8ToLocalText("<p>\xE7\xAD\x89</p>"), "<p>\xB5\xC8</p>");
  EXPECT_EQ(Utf8ToLocalText(""), "");
}

TEST(Utf8ToLocalText, EndsAtTheFirstNulAndMarksWhatGbkCannotHold) {
  // The length argument keeps the NUL and what follows inside the string, so stopping there is the
  // converter's doing.
  EXPECT_EQ(Utf8ToLocalText(std::string("ab\0cd", 5)), "ab");
  // Each input that cannot be converted yields a single '?', and the text after it is kept.
  EXPECT_EQ(Utf8ToLocalText("\xF0\x9F\x98\x80!"), "?!");
  EXPECT_EQ(Utf8ToLocalText("\xFF"), "?");
}

}  // namespace
}  // namespace velkor::text
