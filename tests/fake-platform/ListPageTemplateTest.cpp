// SPDX-License-Identifier: MIT
// The list-page template against the parser's cutting steps, done here
// with plain string arithmetic: every field of every rendered task comes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/Encoding.h"
#include "tools/fake-platform/ListPageTemplate.h"

namespace velkor::fake {
namespace {

using text::Utf8ToGbk;

// The parser's primitives, 1-based, -1 for "not there", stepping over double-byte characters.
int Find(const std::string& s, const std::string& marker, int from = 1, bool ignoreCase = false) {
  // Positions below 1 are treated as 1, so Walk's cursors can start at 0.
  if (from < 1) from = 1;
  // Case folding touches only ASCII A to Z and leaves GBK bytes as they are.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  size_t i = 0;
  while (i < s.size()) {
    // The scan always starts at byte 0 and steps character by character even before from, so a
    // match can only begin on a character boundary. In a one-byte, two-byte, one-byte string, a
    // search for the last byte checks index 0, jumps from 1 to 3 and returns 4.
    if (static_cast<int>(i) + 1 >= from && i + marker.size() <= s.size()) {
      bool match = true;
      for (size_t k = 0; k < marker.size() && match; ++k) {
        match = ignoreCase ? lower(s[i + k]) == lower(marker[k]) : s[i + k] == marker[k];
      }
      if (match) return static_cast<int>(i) + 1;
    }
    // Any byte at 0x80 or above is taken as the lead of a two-byte character, so its trail byte is
    // never tried as a match start.
    i += static_cast<unsigned char>(s[i]) >= 0x80 ? 2 : 1;
  }
  return -1;
}

// Repeats Find from one past each hit, so overlapping matches count too; the result is -1 when
// there is none.
int FindLast(const std::string& s, const std::string& marker) {
  int last = -1;
  for (int p = Find(s, marker); p != -1; p = Find(s, marker, p + 1)) last = p;
  return last;
}

// Takes length bytes from the 1-based start. A start out of range or a non-positive length gives
// an empty string, and a length running past the end stops at the end.
std::string Mid(const std::string& s, int start, int length) {
  if (start < 1 || start > static_cast<int>(s.size()) || length <= 0) return {};
  return s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
}

struct Cut {
  std::string orderNumber, praiseText, publisher, deposit, publishTime, status, acceptPath;
};

// HandleListPage's walk, cutting only (steps 2, 3 and "Cutting the fields of one task").
std::vector<Cut> Walk(const std::string& page) {
  std::vector<Cut> out;
  // Three cursors, on the order number, the publisher link and the deposit marker. Each is
  // searched onward from its own last hit, so the walk moves one task at a time.
  int O = 0, U = 0, D = 0;
  // A task remains while another deposit marker follows the last one; once none follows, the walk
  // ends.
  while (Find(page, Utf8ToGbk("担保金给买方"), D + 1, true) != -1) {
    Cut c;
    // 43 is the five bytes of list1 plus the 38 template bytes before the order number, as
    // OffsetsAreTheTemplatesByteCounts checks.
    O = Find(page, "list1", O, true) + 43;
    const int e1 = Find(page, "<", O, true);
    c.orderNumber = Mid(page, O, e1 - O);

    const int s2 = Find(page, "\t\t\t<p>", e1) + 6;
    // Adding 6 keeps the closing tag and the line break after it in the praise text, which is why
    // ExpectCutEquals appends them.
    const int e2 = Find(page, "</p>", s2) + 6;
    c.praiseText = Mid(page, s2, e2 - s2);

    U = Find(page, "UserInfo.asp?uid=", U, true) + 17;
    const int e3 = Find(page, "'", U, true);
    c.publisher = Mid(page, U, e3 - U);

    // 37 is the 12-byte GBK marker plus the 25 bytes before the deposit digits.
    D = Find(page, Utf8ToGbk("担保金给买方"), D + 1, true) + 37;
    const int e4 = Find(page, "<", D);
    c.deposit = Mid(page, D, e4 - D);

    int s5 = Find(page, "  <p>", e4) + 5;
    int e5 = Find(page, "<", s5);
    c.publishTime = Mid(page, s5, e5 - s5);
    // A first cut longer than 50 bytes means the publish time sits in a list item instead; a cut
    // of exactly 50 bytes is kept.
    if (c.publishTime.size() > 50) {
      s5 = Find(page, "<li class=\"list2\">", e4) + 18;
      e5 = Find(page, " </li>", s5);
      c.publishTime = Mid(page, s5, e5 - s5);
    }

    const int s6 = Find(page, "<p>", e5) + 3;
    const int e6 = Find(page, "<", s6);
    c.status = Mid(page, s6, e6 - s6);

    const int s7 = Find(page, "<p>", e6);
    const int e7 = Find(page, ")", s7) + 1;
    const std::string cell = Mid(page, s7, e7 - s7);
    // The path starts two bytes after the opening parenthesis and quote. It ends one byte before
    // the closing parenthesis, which drops the closing quote.
    const int a = Find(cell, "('") + 2;
    const int b = Find(cell, ")", a) - 1;
    c.acceptPath = Mid(cell, a, b - a);
    // If a quote remains inside the cut, only what follows the last quote is kept. The length
    // given runs past the end, and Mid stops at the string's end.
    if (Find(c.acceptPath, "'") != -1) {
      const int q = FindLast(c.acceptPath, "'");
      c.acceptPath = Mid(c.acceptPath, q + 1, static_cast<int>(c.acceptPath.size()) - q + 1);
    }
    out.push_back(c);
  }
  return out;
}

// Each cut is compared with its spec converted to GBK, the encoding of the rendered page.
void ExpectCutEquals(const Cut& cut, const TaskSpec& listing) {
  EXPECT_EQ(cut.orderNumber, Utf8ToGbk(listing.orderNumber));
  EXPECT_EQ(cut.praiseText, Utf8ToGbk(listing.praiseCell + "</p>\r\n"));
  EXPECT_EQ(cut.publisher, Utf8ToGbk(listing.publisher));
  EXPECT_EQ(cut.deposit, Utf8ToGbk(listing.deposit));
  EXPECT_EQ(cut.publishTime, Utf8ToGbk(listing.publishTime));
  EXPECT_EQ(cut.status, Utf8ToGbk(listing.status));
  EXPECT_EQ(cut.acceptPath, Utf8ToGbk(listing.acceptPath));
}

// Leaves publishTime and publishTimeAsListItem at their TaskSpec defaults.
TaskSpec Task(std::string order, std::string praise, std::string publisher, std::string deposit, std::string status,
              std::string path, std::string linkId) {
  TaskSpec t;
  t.orderNumber = std::move(order);
  t.praiseCell = std::move(praise);
  t.publisher = std::move(publisher);
  t.deposit = std::move(deposit);
  t.status = std::move(status);
  t.acceptPath = std::move(path);
  t.linkId = std::move(linkId);
  return t;
}

TEST(ListPageTemplateTest, OneTaskCutsBackIntoEveryField) {
  const TaskSpec listing = Task("VK10000012", "马上带字好评", "卖家小王", "50.00", "等待任务接手人", "k_jieshou.asp?id=12", "12");
  const std::string markup = RenderTask(listing);
  const auto cuts = Walk(markup);
  ASSERT_EQ(cuts.size(), 1u);
  ExpectCutEquals(cuts[0], listing);
}

TEST(ListPageTemplateTest, OffsetsAreTheTemplatesByteCounts) {
  const std::string markup = RenderTask(Task("A1", "p", "u", "7", "s", "x.asp", ""));
  const auto list1 = markup.find("list1");
  EXPECT_EQ(markup.substr(list1 + 5 + 38, 2), "A1");  // 38 bytes after the end of "list1"
  const std::string marker = Utf8ToGbk("担保金给买方");
  // Six Chinese characters at two bytes each in GBK, hence the 12 inside Walk's 37.
  ASSERT_EQ(marker.size(), 12u);
  EXPECT_EQ(markup.substr(markup.find(marker) + 12 + 25, 1), "7");  // 25 bytes after the marker
}

// Four tasks cover ASCII and Chinese publishers, every praise mode, several accept pages and an
// empty link id. Every field must come back from its own task, so no cursor drifts onto a
// neighbour.
TEST(ListPageTemplateTest, AWholePageWalksTaskAfterTaskWithItsCursors) {
  std::vector<TaskSpec> specs = {
      Task("VK10000001", "马上带字好评", "alice", "12.50", "等待任务接手人", "k_jieshou.asp?id=1", "1"),
      Task("VK10000002", "马上<b>不</b>带字好评", "张三", "88.00", "已被接手", "pjieshou.asp?id=2", "2"),
      Task("VK10000003", "1天后带字好评", "bob_2", "150.00", "等待任务接手人", "Y_jieshou.asp?id=3", ""),
      Task("VK10000004", "2天后带字好评 3天后带字好评", "卖家", "0.80", "等待任务接手人", "k_jieshou.asp?id=4&x=1", "4"),
  };
  specs[2].publishTimeAsListItem = true;  // the long first cut, then the list-item form
  specs[3].publishTime = std::string(50, '9');  // a first cut of exactly 50 bytes is used
  const std::string page = RenderListPage(specs);
  const auto cuts = Walk(page);
  ASSERT_EQ(cuts.size(), specs.size());
  for (size_t i = 0; i < specs.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectCutEquals(cuts[i], specs[i]);
  }
}

// With no tasks, the page keeps its frame and charset but holds none of the markers the walk looks
// for, nor the other GBK text checked here.
TEST(ListPageTemplateTest, AnEmptyPageHoldsNoMarker) {
  const std::string page = RenderListPage({});
  EXPECT_TRUE(Walk(page).empty());
  EXPECT_EQ(Find(page, "list1", 1, true), -1);
  EXPECT_EQ(Find(page, "UserInfo.asp?uid=", 1, true), -1);
  EXPECT_EQ(Find(page, Utf8ToGbk("系统拒绝您的大量请求")), -1);
  EXPECT_NE(Find(page, "charset=gb2312"), -1);
}

TEST(ListPageTemplateTest, TheListItemFormNeedsItsLongFirstCut) {
  TaskSpec listing = Task("VK9", "马上带字好评", "p", "40", "等待任务接手人", "k_jieshou.asp?id=9", "9");
  listing.publishTimeAsListItem = true;
  const std::string markup = RenderTask(listing);
  // The "  <p>" cell before the list item is over 50 bytes, so the parser re-cuts.
  const int e4 = Find(markup, "<", Find(markup, Utf8ToGbk("担保金给买方")) + 37);
  const int s5 = Find(markup, "  <p>", e4) + 5;
  EXPECT_GT(Find(markup, "<", s5) - s5, 50);
  EXPECT_NE(markup.find("<li class=\"list2\">" + listing.publishTime + " </li>"), std::string::npos);
  ExpectCutEquals(Walk(markup).at(0), listing);
}

}  // namespace
}  // namespace velkor::fake
