// SPDX-License-Identifier: MIT
// Whatever bytes a publisher's name holds, the day's file written after an acceptance
// reads back with that same name: the daily limit must never forget a publisher.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "grabbing/HistoryXml.h"
#include "grabbing/PublisherHistory.h"
#include "support/TempDir.h"

namespace velkor::grabbing {
namespace {

using namespace std::string_literals;

// The names of the records in a day file, in order, as the reader finds them.
std::vector<std::string> NamesInFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::optional<HistoryElement> root = ParseHistoryXml(bytes);
  if (!root || root->children.empty()) return {"<unreadable>"};
  std::vector<std::string> names;
  for (const HistoryElement& record : root->children.front().children) {
    names.push_back(record.children.empty() ? std::string() : record.children.front().text);
  }
  return names;
}

// Records every name in a fresh history of one day, then loads that day's file anew: the
// file holds the names in order, and the daily limit counts each of them.
std::vector<std::string> WriteAndReadBack(const std::vector<std::string>& names) {
  testing::TempDir dir;
  const LocalDate day{2010, 6, 21};
  PublisherHistory history(dir.path(), [day] { return day; });
  (void)history.Load();
  for (const auto& name : names) EXPECT_TRUE(history.Record(name));
  PublisherHistory reloaded(dir.path(), [day] { return day; });
  const HistoryLoadReport load = reloaded.Load();
  EXPECT_FALSE(load.setAside || load.stuck) << load.reason;
  for (const auto& name : names) {
    EXPECT_EQ(reloaded.AcceptedFrom(name), std::count(names.begin(), names.end(), name))
        << ::testing::PrintToString(name);
  }
  return NamesInFile(history.FileFor(day));
}

TEST(HistoryRoundTrip, NamesOfTroublesomeBytesComeBackUnchanged) {
  const std::vector<std::string> names = {
      "\x81<A",  // a byte that is not a GBK character before each special character
      "\x81&B",
      "\x81>C",
      "\x81\"D",
      "\x81'E",
      "\xFE<",             // the highest lead byte, then "<"
      "A\x81",             // a lead byte at the very end
      "\x80\xFF",          // bytes that lead no GBK character
      "\xD5\xC5\xC8\xFD",  // 张三
      "A&B<1>",
      "&quote;",  // stays these seven characters, not a quotation mark
      "&quot;&amp;",
      "]]>",
      "<!--x-->",
      "<?pi?>",
      "",
      " ",
      "  padded  ",
      "\r\n\t",
      "line\r\nbreak",
      "nul\0inside"s,
  };
  EXPECT_EQ(WriteAndReadBack(names), names);
}

TEST(HistoryRoundTrip, RandomByteNamesComeBackUnchanged) {
  std::mt19937 random(20100621);
  // Weighted towards the bytes that matter: the five special characters, lead bytes, blanks.
  const std::string favoured = "<>&\"';\r\n\t \x81\xA3\xFE\xFF\x80";
  for (int round = 0; round < 40; ++round) {
    std::vector<std::string> names(10);
    for (auto& name : names) {
      const int length = static_cast<int>(random() % 10);
      for (int i = 0; i < length; ++i) {
        const bool pickFavoured = random() % 2 == 0;
        name.push_back(pickFavoured ? favoured[random() % favoured.size()] : static_cast<char>(random() % 256));
      }
    }
    ASSERT_EQ(WriteAndReadBack(names), names) << "round " << round;
  }
}

TEST(HistoryXmlWriter, EscapesEachSpecialByteEvenAfterALeadByte) {
  HistoryElement root{"list", {}, {}};
  root.children.push_back(HistoryElement{"name", "\x81<\x81&\x81>\x81\"\x81'\xD5\xC5", {}});
  EXPECT_EQ(WriteHistoryXml(root),
            "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<list>\r\n\t"
            "<name>\x81&lt;\x81&amp;\x81&gt;\x81&quote;\x81&apos;\xD5\xC5</name>\r\n</list>");
}

}  // namespace
}  // namespace velkor::grabbing
