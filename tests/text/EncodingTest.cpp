// SPDX-License-Identifier: MIT
#include "text/Encoding.h"

#include <gtest/gtest.h>

namespace velkor::text {
namespace {

TEST(Encoding, RoundTripsChinese) {
  EXPECT_EQ(Utf8ToGbk("\xE4\xB8\xAD"), "\xD6\xD0");  // 中
  EXPECT_EQ(GbkToUtf8("\xD6\xD0"), "\xE4\xB8\xAD");
  EXPECT_EQ(Utf8ToGbk("a\xE5\xBC\xA0" "b"), "a\xD5\xC5" "b");  // a张b
  EXPECT_EQ(Utf8ToGbk(""), "");
  EXPECT_EQ(GbkToUtf8(""), "");
}

TEST(Encoding, WhatGbkCannotHoldBecomesAQuestionMark) {
  EXPECT_EQ(Utf8ToGbk("x\xF0\x9F\x98\x80y"), "x?y");  // an emoji
  EXPECT_EQ(Utf8ToGbk("\xED\x95\x9C"), "?");          // Hangul is not in GBK
}

TEST(Encoding, InvalidUtf8BytesBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToGbk("a\xFF\xFE" "b"), "a??b");
  EXPECT_EQ(Utf8ToGbk("a\xE4\xB8"), "a?");     // cut short at the end
  EXPECT_EQ(Utf8ToGbk("\xC0\xAF"), "??");      // overlong form
}

TEST(Encoding, BytesThatAreNotGbkBecomeReplacementCharacters) {
  EXPECT_EQ(GbkToUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(GbkToUtf8("a\xD5"), "a\xEF\xBF\xBD");  // lone lead byte at the end
}

}  // namespace
}  // namespace velkor::text
