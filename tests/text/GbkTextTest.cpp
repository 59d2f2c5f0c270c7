// SPDX-License-Identifier: MIT
#include "text/GbkText.h"

#include <gtest/gtest.h>

#include <string>

namespace velkor::text {
namespace {

// GBK bytes of a few characters used below.
const std::string kZhang = "\xD5\xC5";  // 张
const std::string kKao = "\x81\x40";    // 丂: its second byte is the ASCII "@"

TEST(GbkFind, PositionsAreOneBasedAndMissingIsMinusOne) {
  EXPECT_EQ(text::find("abcabc", "bc"), 2);
  EXPECT_EQ(text::find("abcabc", "bc", 3), 5);
  EXPECT_EQ(text::find("abcabc", "bc", -7), 2);  // a from below 1 counts as 1
  EXPECT_EQ(text::find("abcabc", "x"), kNotFound);
  EXPECT_EQ(text::find("abc", "c", 4), kNotFound);  // from beyond the end
  EXPECT_EQ(text::find("abc", "c", 3), 3);
  EXPECT_EQ(text::find("", "a"), kNotFound);
  EXPECT_EQ(text::find("abc", "abcd"), kNotFound);
}

TEST(GbkFind, EmptyMarkerIsFoundAtOneOfANonEmptyText) {
  EXPECT_EQ(text::find("abc", ""), 1);
  EXPECT_EQ(text::find("", ""), kNotFound);
}

TEST(GbkFind, NeverMatchesOnASecondByte) {
  // "@" is the second byte of 丂 and must not be found there, only in the real "@".
  const std::string text = kKao + "x@";
  EXPECT_EQ(text::find(text, "@"), 4);
  EXPECT_EQ(text::find(kKao, "@"), kNotFound);
  // The trail byte D5 of "X张" followed by C5... : searching for the pair C5 D5 across
  // two characters 张张 must fail, while 张 itself is found at each character start.
  const std::string two = kZhang + kZhang;
  EXPECT_EQ(text::find(two, "\xC5\xD5"), kNotFound);
  EXPECT_EQ(text::find(two, kZhang, 2), 3);
  EXPECT_EQ(text::find(two, kZhang, 4), kNotFound);
  EXPECT_EQ(text::find("a" + two, kZhang), 2);
}

TEST(GbkFind, AStartInsideACharacterStillSeesCharactersFromTheFirstByte) {
  const std::string text = "a" + kZhang + "b";
  EXPECT_EQ(text::find(text, "\xC5" "b", 3), kNotFound);
  EXPECT_EQ(text::find(text, "b", 3), 4);
  EXPECT_EQ(text::find(kZhang + kZhang + kZhang, kZhang, 2), 3);
}

TEST(GbkFind, IgnoreCaseFoldsAsciiLettersOnly) {
  EXPECT_EQ(text::find("xx<LI class=LIST1>", "list1", 1, true), 13);
  EXPECT_EQ(text::find("xx<LI class=LIST1>", "list1", 1, false), kNotFound);
  EXPECT_EQ(text::find("userinfo.ASP?UID=bob'", "UserInfo.asp?uid=", 1, true), 1);
  EXPECT_EQ(text::find("list2 xlist1 LIST1", "LIST1", 1, true), 8);  // a near miss ("list2"), then a hit
  EXPECT_EQ(text::find("list2 xlist1 LIST1", "LIST1", 9, true), 14);
  EXPECT_EQ(text::find("xxABCabc", "abc", 1, true), 3);              // a marker of letters only
  EXPECT_EQ(text::find("list", "list1", 1, true), kNotFound);
  // Bytes of Chinese characters are compared exactly even when folding.
  EXPECT_EQ(text::find("\xB5\xA3\xB1\xA3", "\xB5\xA3", 1, true), 1);
  EXPECT_EQ(text::find("\xD5\xE5", "\xD5\xC5", 1, true), kNotFound);
}

TEST(GbkFindLast, FindsTheLastAlignedOccurrence) {
  EXPECT_EQ(findLast("a'b'c", "'"), 4);
  EXPECT_EQ(findLast("abc", "'"), kNotFound);
  EXPECT_EQ(findLast("aaa", "aa"), 2);
  EXPECT_EQ(findLast(kKao + "@" + kKao, "@"), 3);
  EXPECT_EQ(findLast("", "a"), kNotFound);
}

TEST(GbkMid, ClampsAtBothEnds) {
  struct Case {
    int start;
    int length;
    std::string expected;
  };
  const Case cases[] = {
      {1, 3, "abc"}, {2, 2, "bc"}, {4, 10, "def"}, {6, 1, "f"}, {7, 1, ""},
      {0, 3, ""},    {-1, 3, ""},  {2, 0, ""},     {2, -4, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::mid("abcdef", c.start, c.length), c.expected) << c.start << "," << c.length;
  }
  EXPECT_EQ(text::mid("", 1, 1), "");
}

TEST(GbkContains, IsAnExactSearchFromTheStart) {
  EXPECT_TRUE(text::contains("abc", "bc"));
  EXPECT_FALSE(text::contains("abc", "BC"));
  EXPECT_FALSE(text::contains(kKao, "@"));
}

TEST(GbkFind, LoneLeadByteAtTheEndIsHarmless) {
  const std::string text = "ab\xD5";
  EXPECT_EQ(text::find(text, "\xD5"), 3);
  EXPECT_EQ(text::find(text, "b\xD5"), 2);
  EXPECT_EQ(findLast(text, "\xD5"), 3);
}

}  // namespace
}  // namespace velkor::text
