// SPDX-License-Identifier: MIT
#include "grabbing/ListPageParser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "text/Encoding.h"

namespace velkor::grabbing {
namespace {

std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(VELKOR_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<TaskRecord> Walk(std::string_view page) {
  std::vector<TaskRecord> tasks;
  WalkCursors cursors;
  while (auto task = CutNextTaskView(page, cursors)) {
    tasks.push_back(task->ToRecord());
    if (tasks.size() > 100000) break;  // a walk that does not end fails below, not by hanging
  }
  return tasks;
}

TEST(ListPageParser, CutsEveryFieldOfAWellFormedTask) {
  const auto tasks = Walk(ReadFixture("list_page_link_cell_two_arguments.html"));
  ASSERT_EQ(tasks.size(), 2u);
  const TaskRecord& t = tasks[0];
  EXPECT_EQ(t.orderNumber, "VK00000001");
  // The praise cut keeps "</p>" and the two bytes after it.
  EXPECT_EQ(t.praiseText, G("马上带字好评</p>\r\n"));
  EXPECT_EQ(t.publisher, "seller_a");
  EXPECT_EQ(t.deposit, "50.00");
  EXPECT_EQ(t.publishTime, "2010-6-21 9:05:00");
  EXPECT_EQ(t.status, G("等待任务接手人"));
  EXPECT_EQ(tasks[1].orderNumber, "VK00000002");
  EXPECT_EQ(tasks[1].publisher, "seller_b");
}

TEST(ListPageParser, TakesTheLastQuotedArgumentOfTheLinkCell) {
  const auto tasks = Walk(ReadFixture("list_page_link_cell_two_arguments.html"));
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[0].acceptPath, "B");  // jie('A','B')
  EXPECT_EQ(tasks[1].acceptPath, "A");  // jie('A')
}

TEST(ListPageParser, PublishTimeOfFiftyBytesIsUsedAndOfFiftyOneIsReplacedByTheListItem) {
  const auto fifty = Walk(ReadFixture("list_page_publish_time_50_bytes.html"));
  ASSERT_EQ(fifty.size(), 1u);
  EXPECT_EQ(fifty[0].publishTime.size(), 50u);
  EXPECT_EQ(fifty[0].publishTime.substr(0, 10), G("任务要求："));
  // The status and the link still follow the first cut.
  EXPECT_EQ(fifty[0].status, G("等待任务接手人"));

  const auto fiftyOne = Walk(ReadFixture("list_page_publish_time_51_bytes.html"));
  ASSERT_EQ(fiftyOne.size(), 1u);
  EXPECT_EQ(fiftyOne[0].publishTime, "2010-6-21 9:05:00");
  EXPECT_EQ(fiftyOne[0].status, G("等待任务接手人"));
  EXPECT_EQ(fiftyOne[0].acceptPath, "k_jieshou.asp?id=1");
}

TEST(ListPageParser, TwoDepositMarkersLessThan38BytesApartAreOneTask) {
  const std::string page = ReadFixture("list_page_two_deposit_markers_close.html");
  const auto tasks = Walk(page);
  ASSERT_EQ(tasks.size(), 1u);
  // The amount is cut 37 bytes after the first marker, inside the markup after the second.
  EXPECT_EQ(tasks[0].deposit, "em>");
}

TEST(ListPageParser, AStatusCellWrittenWithCapitalPIsNotRead) {
  const auto tasks = Walk(ReadFixture("list_page_status_in_capital_P.html"));
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].status, "");  // the cut lands on the link cell's "<input"
  EXPECT_NE(tasks[0].publisher, "");
}

TEST(ListPageParser, AMissingProfileLinkFlowsOnAsTheArithmeticSays) {
  const std::string page = ReadFixture("list_page_missing_profile_link.html");
  const auto tasks = Walk(page);
  ASSERT_EQ(tasks.size(), 2u);
  // The first task's search runs on to the second task's link ...
  EXPECT_EQ(tasks[0].publisher, "seller_b");
  // ... and the second finds none after it: the cursor becomes -1 + 17 = 16, and the
  // field runs from byte 16 to the next "'".
  const std::size_t quote = page.find('\'', 15);
  ASSERT_NE(quote, std::string::npos);
  EXPECT_EQ(tasks[1].publisher, page.substr(15, quote - 15));
  // The other fields of both tasks are unaffected.
  EXPECT_EQ(tasks[1].orderNumber, "VK00000002");
  EXPECT_EQ(tasks[1].acceptPath, "k_jieshou.asp?id=2");
}

TEST(ListPageParser, APageWithoutDepositMarkerHasNoTask) {
  for (const std::string& page : {std::string(), G("<html>系统拒绝您的大量请求，您刷新过快</html>"),
                                  std::string("list1 UserInfo.asp?uid=x' <p>")}) {
    WalkCursors cursors;
    EXPECT_FALSE(CutNextTaskView(page, cursors).has_value());
  }
}

TEST(ListPageParser, DepositMarkerIsFoundOnlyOnCharacterBoundaries) {
  // "担保金给买方" behind one stray lead byte would be read as other characters.
  const std::string marker = G("担保金给买方");
  WalkCursors aligned;
  EXPECT_TRUE(CutNextTaskView("x" + marker, aligned).has_value());
  WalkCursors shifted;
  EXPECT_FALSE(CutNextTaskView(std::string("\xB0") + marker, shifted).has_value());
}

// A page of deposit markers and nothing else made every task search the whole page
// again for each marker it lacks (minutes for a 1.5 MB page); one pass must do.
TEST(ListPageParser, PagesOfDepositMarkersAloneAreWalkedToTheEnd) {
  const std::string marker = G("担保金给买方");
  const std::string doubleByte = G("一二三四五六七八九十百千万");  // 26 bytes, as the ASCII filler
  struct Case {
    const char* name;
    std::string filler;
    std::size_t tasks;
  };
  const Case cases[] = {{"760 KB, ASCII between the markers", std::string(26, 'x'), 20000},
                        {"760 KB, double-byte text between the markers", doubleByte, 20000},
                        {"1.5 MB, double-byte text between the markers", doubleByte, 40000}};
  for (const Case& c : cases) {
    std::string page;
    for (std::size_t i = 0; i < c.tasks; ++i) page += marker + c.filler;
    const auto tasks = Walk(page);
    ASSERT_EQ(tasks.size(), c.tasks) << c.name;
    // Without the other markers every field of every task comes out empty.
    EXPECT_EQ(tasks.front(), TaskRecord{}) << c.name;
    EXPECT_EQ(tasks.back(), TaskRecord{}) << c.name;
  }

  // With an amount after each marker, every task gets its own.
  std::string page;
  const std::string before = marker + G("一二三四五六七八九十百千") + "x";  // 25 bytes to the amount
  const int amounts = 20000;
  for (int i = 0; i < amounts; ++i) page += before + std::to_string(i) + "<";
  const auto tasks = Walk(page);
  ASSERT_EQ(tasks.size(), static_cast<std::size_t>(amounts));
  for (int i = 0; i < amounts; ++i) ASSERT_EQ(tasks[static_cast<std::size_t>(i)].deposit, std::to_string(i));
}

// A "<p>" near the top and no "<" until the end make every task's status the rest of the
// page; asking each of 20,000 tasks whether it waits must not read it all again.
TEST(ListPageParser, AStatusRunningOverThePageIsAskedAboutWithoutRereadingIt) {
  const std::string marker = G("担保金给买方");
  const std::string waiting = G("等待任务接手人");
  std::string page = "abcdefghi<p>";
  for (int i = 0; i < 20000; ++i) page += marker + std::string(26, 'x');
  page += waiting + "<";

  WalkCursors cursors;
  int tasks = 0;
  while (const auto task = CutNextTaskView(page, cursors)) {
    ++tasks;
    ASSERT_GT(task->status.size(), 700000u);
    ASSERT_TRUE(task->Contains(task->status, waiting));
    ASSERT_FALSE(task->Contains(task->status, G("马上带字好评")));
  }
  EXPECT_EQ(tasks, 20000);
}

TEST(ListPageParser, EveryWalkEndsAndStaysInsideThePage) {
  // Marker soup and random bytes: the cursors must move on and every cut stay in range.
  const std::string marker = G("担保金给买方");
  std::string soup;
  for (int i = 0; i < 500; ++i) soup += marker;
  const auto tasks = Walk(soup);
  EXPECT_GT(tasks.size(), 0u);
  EXPECT_LE(tasks.size(), soup.size() / 38 + 1);

  std::mt19937 random(7);
  const std::vector<std::string> pieces = {marker,   "list1",    "<p>", "</p>", "\t\t\t<p>", "UserInfo.asp?uid=",
                                           "'",      "<",        ")",   "('",   "  <p>",     "<li class=\"list2\">",
                                           " </li>", "\xB0\xA1", "x"};
  for (int round = 0; round < 200; ++round) {
    std::string page;
    const int n = static_cast<int>(random() % 120);
    for (int i = 0; i < n; ++i) page += pieces[random() % pieces.size()];
    for (const TaskRecord& t : Walk(page)) {
      for (const std::string* f :
           {&t.orderNumber, &t.praiseText, &t.publisher, &t.deposit, &t.publishTime, &t.status, &t.acceptPath})
        EXPECT_LE(f->size(), page.size());
    }
  }
}

}  // namespace
}  // namespace velkor::grabbing
