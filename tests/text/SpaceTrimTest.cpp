// SPDX-License-Identifier: MIT
#include "text/SpaceTrim.h"

#include <gtest/gtest.h>

#include <string>

#include "text/Encoding.h"

namespace velkor::text {
namespace {

std::string G(const char* utf8) { return Utf8ToGbk(utf8); }

TEST(TrimSpaces, RemovesAsciiAndIdeographicSpacesAtBothEndsOnly) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : {Case{"", ""}, Case{"   ", ""}, Case{"  张三 ", "张三"}, Case{"　张三　", "张三"},
                        Case{" 　张 三　 ", "张 三"}, Case{"abc", "abc"}, Case{"\tabc", "\tabc"}}) {
    EXPECT_EQ(TrimSpaces(G(c.in)), G(c.out)) << c.in;
  }
}

TEST(TrimSpaces, NeverCutsAPairThatOnlyLooksLikeAnIdeographicSpace) {
  // B0 A1 is 啊; A1 A1 after it is a real space; "\xA1\xA1" spanning 啊's trail and the next
  // lead is not.
  EXPECT_EQ(TrimSpaces("\xB0\xA1\xA1\xA1"), "\xB0\xA1");
  EXPECT_EQ(TrimSpaces("\xB0\xA1\xA1\xB0"), "\xB0\xA1\xA1\xB0");
  // A lone lead byte at the end stays.
  EXPECT_EQ(TrimSpaces("ab\xA1"), "ab\xA1");
}

}  // namespace
}  // namespace velkor::text
