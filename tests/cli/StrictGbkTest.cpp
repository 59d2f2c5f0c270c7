// SPDX-License-Identifier: MIT
#include "cli/StrictGbk.h"

#include <gtest/gtest.h>

#include <string>

namespace velkor::cli {
namespace {

TEST(StrictGbk, ConvertsWhatGbkHolds) {
  const struct {
    std::string utf8;
    std::string gbk;
  } cases[] = {
      {"", ""},
      {"demo_taker 1", "demo_taker 1"},
      {"淘宝互动区", "\xCC\xD4\xB1\xA6\xBB\xA5\xB6\xAF\xC7\xF8"},
      {"张三,李四", "\xD5\xC5\xC8\xFD,\xC0\xEE\xCB\xC4"},
      {"１２", "\xA3\xB1\xA3\xB2"},  // full-width digits
  };
  for (const auto& c : cases) {
    // Only the converted bytes are checked here, and each must equal the expected GBK string
    // exactly.
    const StrictGbkResult result = ToGbkStrictly(c.utf8);
    EXPECT_EQ(result.gbk, c.gbk) << c.utf8;
  }
}

TEST(StrictGbk, RefusesAndNamesTheFirstCharacterGbkLacks) {
  const struct {
    std::string utf8;
    std::string refused;
  } cases[] = {
      {"张三😀李四", "😀"},
      {"小号한국", "한"},
      {"a\u200Bb", "\u200B"},  // invisible, but still not GBK
      {"5€", "€"},             // one byte, 0x80, that the page primitives would take for a lead byte
      {std::string("a\0b", 3), std::string(1, '\0')},
  };
  for (const auto& c : cases) {
    const StrictGbkResult result = ToGbkStrictly(c.utf8);
    EXPECT_EQ(result.gbk, std::nullopt) << c.utf8;
    // The input is valid UTF-8, so invalidUtf8 stays false, and the refusal is only about what GBK
    // can hold.
    EXPECT_FALSE(result.invalidUtf8) << c.utf8;
    EXPECT_EQ(result.refusedCharacter, c.refused) << c.utf8;
  }
}

TEST(StrictGbk, RefusesBytesThatAreNotUtf8) {
  // The inputs are a pair that also begins the GBK form of 张三 above, a trailing 0xFF, a multi-byte
  // sequence cut short, and a sequence led by 0xC0.
  for (const std::string bytes : {"\xD5\xC5", "abc\xFF", "\xE5\xBC", "\xC0\xAF"}) {
    const StrictGbkResult result = ToGbkStrictly(bytes);
    EXPECT_EQ(result.gbk, std::nullopt);
    // Invalid UTF-8 is reported through the flag, and no GBK result is given.
    EXPECT_TRUE(result.invalidUtf8);
  }
}

}  // namespace
}  // namespace velkor::cli
