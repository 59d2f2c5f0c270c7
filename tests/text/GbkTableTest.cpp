// SPDX-License-Identifier: MIT
// The whole GBK table, both ways, against the table glibc's iconv gives (written by
// make_gbk_pairs.py): the Linux and the Windows builds must give the same bytes for every
// input, so this test runs on both.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "text/Encoding.h"
#include "text/Utf8Sequence.h"

namespace velkor::text {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

struct TableRow {
  std::string lead;                     // "81", or "80/FF" for the single bytes
  std::vector<std::string> characters;  // UTF-8, one per trail byte (or per single byte)
};

std::vector<std::string> SplitCharacters(std::string_view utf8) {
  std::vector<std::string> characters;
  while (!utf8.empty()) {
    const std::size_t length = Utf8SequenceLength(utf8);
    if (length == 0) return {};  // a broken table file shows as a wrong count below
    characters.emplace_back(utf8.substr(0, length));
    utf8.remove_prefix(length);
  }
  return characters;
}

std::vector<TableRow> ReadTable() {
  std::ifstream file(VELKOR_TEST_DATA_DIR "/gbk_pairs.txt", std::ios::binary);
  std::vector<TableRow> rows;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    rows.push_back({line.substr(0, space), SplitCharacters(std::string_view(line).substr(space + 1))});
  }
  return rows;
}

std::vector<unsigned char> TrailBytes() {
  std::vector<unsigned char> trails;
  for (int trail = 0x40; trail <= 0xFE; ++trail) {
    if (trail != 0x7F) trails.push_back(static_cast<unsigned char>(trail));
  }
  return trails;
}

std::string Utf8Of(char32_t c) {
  std::string utf8;
  AppendUtf8(utf8, c);
  return utf8;
}

class GbkTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_rows = new std::vector<TableRow>(ReadTable()); }
  static void TearDownTestSuite() {
    delete s_rows;
    s_rows = nullptr;
  }
  static std::vector<TableRow>* s_rows;
};
std::vector<TableRow>* GbkTable::s_rows = nullptr;

TEST_F(GbkTable, IsWhole) {
  ASSERT_EQ(s_rows->size(), 1u + (0xFE - 0x81 + 1));
  EXPECT_EQ((*s_rows)[0].characters.size(), 2u);
  for (std::size_t i = 1; i < s_rows->size(); ++i) EXPECT_EQ((*s_rows)[i].characters.size(), 190u) << (*s_rows)[i].lead;
}

TEST_F(GbkTable, EveryPairReadsAsTheTableSays) {
  const std::vector<unsigned char> trails = TrailBytes();
  for (std::size_t row = 1; row < s_rows->size(); ++row) {
    const auto lead = static_cast<char>(0x80 + row);
    const std::vector<std::string>& expected = (*s_rows)[row].characters;
    ASSERT_EQ(expected.size(), trails.size());
    std::string wholeRow;
    for (std::size_t i = 0; i < trails.size(); ++i) {
      const std::string pair{lead, static_cast<char>(trails[i])};
      EXPECT_EQ(GbkToUtf8(pair), expected[i]) << "pair " << (*s_rows)[row].lead << std::hex << int(trails[i]);
      wholeRow += pair;
    }
    // The same pairs in one text, as a page brings them.
    std::string expectedRow;
    for (const std::string& c : expected) expectedRow += c;
    EXPECT_EQ(GbkToUtf8(wholeRow), expectedRow) << "row " << (*s_rows)[row].lead;
  }
}

TEST_F(GbkTable, TheSingleHighBytes) {
  EXPECT_EQ(GbkToUtf8("\x80"), (*s_rows)[0].characters[0]);  // the euro sign
  EXPECT_EQ(GbkToUtf8("\xFF"), (*s_rows)[0].characters[1]);
  EXPECT_EQ(Utf8ToGbk("€"), "\x80");
  EXPECT_EQ(TryUtf8ToGbk("€"), std::nullopt);  // half a character to the program's texts
}

TEST_F(GbkTable, EveryCharacterOfTheTableWritesAsItsPair) {
  const std::vector<unsigned char> trails = TrailBytes();
  for (std::size_t row = 1; row < s_rows->size(); ++row) {
    const auto lead = static_cast<char>(0x80 + row);
    const std::vector<std::string>& characters = (*s_rows)[row].characters;
    for (std::size_t i = 0; i < characters.size() && i < trails.size(); ++i) {
      if (characters[i] == kReplacement) continue;
      const std::string pair{lead, static_cast<char>(trails[i])};
      EXPECT_EQ(Utf8ToGbk(characters[i]), pair) << characters[i];
      EXPECT_EQ(TryUtf8ToGbk(characters[i]), pair) << characters[i];
    }
  }
}

// Whatever is not in the table has no GBK form: "?" in the lenient conversion, refused in
// the strict one. Code page 936's user-defined characters (the Private Use Area) are among
// them, and the tag characters, which glibc drops, come out as nothing.
TEST_F(GbkTable, EveryOtherCharacterHasNoGbkForm) {
  std::set<std::string> inTable{"€"};
  for (std::size_t row = 1; row < s_rows->size(); ++row) {
    for (const std::string& c : (*s_rows)[row].characters) {
      if (c != kReplacement) inTable.insert(c);
    }
  }
  for (char32_t c = 0x80; c < 0x110000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string utf8 = Utf8Of(c);
    if (inTable.count(utf8) != 0) continue;
    const bool tag = c >= 0xE0000 && c <= 0xE007F;
    const std::string lenient = Utf8ToGbk(utf8);
    if (lenient != (tag ? "" : "?"))
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << " gave " << lenient;
    if (TryUtf8ToGbk(utf8)) ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << " was taken";
  }
}

}  // namespace
}  // namespace velkor::text
