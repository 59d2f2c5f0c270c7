// SPDX-License-Identifier: MIT
#include "text/Encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

// Where UTF-8 goes wrong decides how many "?" it gives: a character the end of the text
// cut short is one "?", even when what is there could never complete (as glibc's iconv
// reads it, which the Windows build follows); anything else, one "?" per stray byte.
TEST(Encoding, MalformedUtf8GivesTheSameQuestionMarksOnEverySystem) {
  const struct {
    const char* utf8;
    const char* gbk;
  } cases[] = {
      {"a\xC2", "a?"},                    // a two-byte lead at the end
      {"a\xE0\x80", "a?"},                // an overlong start, cut short
      {"a\xE0\x80Z", "a??Z"},             // the same in the middle
      {"a\xF7\xBF\xBF", "a?"},            // beyond U+10FFFF, cut short
      {"a\xFD\x80\x80", "a?"},            // an old six-byte lead, cut short
      {"a\xF5\x80\x80\x80", "a????"},     // beyond U+10FFFF, whole
      {"a\xC0", "a?"},                    // never a lead
      {"a\xFE\xFF", "a??"},               // never UTF-8
      {"a\xED\xA0\x80Z", "a???Z"},        // a surrogate
      {"a\xE4\xB8Z", "a??Z"},             // a character cut short in the middle
      {"\xE4\xB8\xAD\xC2", "\xD6\xD0?"},  // 中, then a lead at the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk);
  }
}

TEST(Encoding, BytesThatAreNotGbkBecomeReplacementCharacters) {
  EXPECT_EQ(GbkToUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(GbkToUtf8("a\xD5"), "a\xEF\xBF\xBD");  // lone lead byte at the end
}

struct StrictCase {
  const char* utf8;
  std::optional<std::string> gbk;           // nothing: refused
  std::optional<std::string> firstMissing;  // the character named in the refusal
};

// The strict form refuses what the lenient one would turn into "?".
TEST(Encoding, StrictConversionRefusesWhatGbkLacks) {
  const StrictCase cases[] = {
      {"", std::string(), std::nullopt},
      {"张三 abc，１２", std::string("\xD5\xC5\xC8\xFD abc\xA3\xAC\xA3\xB1\xA3\xB2"), std::nullopt},
      {"ü é", std::string("\xA8\xB9 \xA8\xA6"), std::nullopt},  // pinyin letters are in GBK
      {"김철수", std::nullopt, "김"},
      {"ok😀", std::nullopt, "😀"},
      {"Jörg", std::nullopt, "ö"},
      {"a?b", std::string("a?b"), std::nullopt},    // a real question mark is fine
      {"5€", std::nullopt, "€"},                    // iconv's single byte 0x80 would pass for half a character
      {"a\xFF", std::nullopt, "\xEF\xBF\xBD"},      // not UTF-8
      {"a\xE4\xB8", std::nullopt, "\xEF\xBF\xBD"},  // cut short
  };
  for (const StrictCase& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(TryUtf8ToGbk(c.utf8), c.gbk);
    EXPECT_EQ(FirstCharacterWithoutGbk(c.utf8), c.firstMissing);
  }
}

}  // namespace
}  // namespace velkor::text
