// SPDX-License-Identifier: MIT
// MarkerSearch and CharacterStarts against the plain primitives they stand in for, over
// texts full of double-byte characters and searches that go forward, back and repeat.
#include "text/MarkerSearch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/CharacterStarts.h"
#include "text/GbkText.h"

namespace velkor::text {
namespace {

// Where characters begin, read forward from the first byte: the definition itself.
std::vector<bool> StartsReadForward(std::string_view text) {
  std::vector<bool> starts(text.size(), false);
  for (std::size_t i = 0; i < text.size();) {
    starts[i] = true;
    i += static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1;
  }
  return starts;
}

// Texts built of markers, ASCII and double-byte characters, stray lead bytes and long
// runs of high bytes, so that a marker often stands on a second byte.
std::string RandomText(std::mt19937& random) {
  const std::vector<std::string> pieces = {"<",
                                           "<p>",
                                           "'",
                                           "list1",
                                           "LiSt1",
                                           "\xB5\xA3\xB1\xA3",
                                           "\xB0",
                                           "\xB0\xA1",
                                           "a",
                                           "(",
                                           "('",
                                           "\x81<p>",
                                           "xxxx",
                                           std::string(70, '\xB5'),
                                           std::string(71, '\xA3')};
  std::string text;
  const int n = static_cast<int>(random() % 60);
  for (int i = 0; i < n; ++i) text += pieces[random() % pieces.size()];
  return text;
}

TEST(CharacterStarts, AgreesWithReadingTheTextForward) {
  std::mt19937 random(3);
  for (int round = 0; round < 500; ++round) {
    const std::string text = RandomText(random);
    const std::vector<bool> expected = StartsReadForward(text);
    CharacterStarts starts(text);
    // Questions in a scrambled order, each asked twice, as the searches of a walk ask them.
    for (int q = 0; q < 2 * static_cast<int>(text.size()); ++q) {
      const std::size_t index = random() % text.size();
      ASSERT_EQ(starts.IsStart(index), expected[index]) << "round " << round << " index " << index;
    }
  }
}

TEST(CharacterStarts, ALongRunOfHighBytesAlternates) {
  const std::string text = "a" + std::string(1001, '\xB0') + "b";
  CharacterStarts starts(text);
  EXPECT_TRUE(starts.IsStart(1001));  // the 1,001st high byte, after 500 characters
  EXPECT_FALSE(starts.IsStart(1000));
  EXPECT_TRUE(starts.IsStart(3));
  EXPECT_FALSE(starts.IsStart(1002));  // "b" is the second byte of the last character
  EXPECT_TRUE(starts.IsStart(1));
}

TEST(MarkerSearch, AnswersEveryFindAsTheTextPrimitiveDoes) {
  const std::vector<std::pair<std::string, bool>> markers = {{"<", false},        {"<p>", false},  {"list1", true},
                                                             {"'", false},        {"('", false},   {"\xB5\xA3", false},
                                                             {"\xA3\xB5", false}, {"LIST1", false}};
  std::mt19937 random(5);
  for (int round = 0; round < 400; ++round) {
    const std::string text = RandomText(random);
    const int size = static_cast<int>(text.size());
    for (const auto& [marker, ignoreCase] : markers) {
      CharacterStarts starts(text);
      MarkerSearch search(text, marker, ignoreCase, starts);
      // A forward stretch first (the usual walk), then searches from anywhere.
      int from = -1;
      for (int q = 0; q < 40; ++q) {
        from = q < 15 ? from + static_cast<int>(random() % 9) : static_cast<int>(random() % (size + 3)) - 1;
        ASSERT_EQ(search.Find(from), text::find(text, marker, from, ignoreCase))
            << "round " << round << " marker " << marker << " from " << from;
        const int last = static_cast<int>(random() % (size + 2));
        const std::string prefix = text.substr(0, static_cast<std::size_t>(last));
        ASSERT_EQ(search.FindEndingBy(from, last), text::find(prefix, marker, from, ignoreCase))
            << "round " << round << " marker " << marker << " from " << from << " last " << last;
        if (!ignoreCase) {
          ASSERT_EQ(search.FindLastEndingBy(last), text::findLast(prefix, marker))
              << "round " << round << " marker " << marker << " last " << last;
        }
      }
    }
  }
}

TEST(MarkerSearch, AMarkerMissingFromSomePointIsMissingForLaterSearches) {
  const std::string text = "<a><b>" + std::string(5000, 'x');
  CharacterStarts starts(text);
  MarkerSearch search(text, "<", false, starts);
  EXPECT_EQ(search.Find(7), kNotFound);
  EXPECT_EQ(search.Find(100), kNotFound);
  EXPECT_EQ(search.Find(1), 1);  // a search that goes back still sees what lies behind
  EXPECT_EQ(search.Find(2), 4);
  EXPECT_EQ(search.Find(5000), kNotFound);
}

}  // namespace
}  // namespace velkor::text
