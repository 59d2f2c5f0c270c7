// SPDX-License-Identifier: MIT
// The product walk against the step-by-step reference walk, over the fixtures and over
// generated pages that break the markup in every way the platform or the network might.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "grabbing/ListPageParser.h"
#include "support/ReferenceListPageWalk.h"
#include "text/Encoding.h"
#include "tools/fake-platform/ListPageTemplate.h"

namespace velkor::grabbing {
namespace {

std::string G(const std::string& utf8) { return text::Utf8ToGbk(utf8); }

std::string Repeated(const std::string& piece, int times) {
  std::string s;
  while (times-- > 0) s += piece;
  return s;
}

std::vector<TaskRecord> ProductWalk(std::string_view page) {
  std::vector<TaskRecord> tasks;
  WalkCursors cursors;
  while (auto task = CutNextTaskView(page, cursors)) {
    tasks.push_back(task->ToRecord());
    if (tasks.size() > page.size()) break;  // a walk that does not end fails the comparison, not by hanging
  }
  return tasks;
}

std::string Printable(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// Equal task lists, or the first task and field where they part.
::testing::AssertionResult SameTasks(const std::vector<TaskRecord>& product, const std::vector<TaskRecord>& reference) {
  const std::size_t common = std::min(product.size(), reference.size());
  for (std::size_t i = 0; i < common; ++i) {
    const TaskRecord& p = product[i];
    const TaskRecord& r = reference[i];
    const std::pair<const char*, std::pair<const std::string*, const std::string*>> fields[] = {
        {"orderNumber", {&p.orderNumber, &r.orderNumber}}, {"praiseText", {&p.praiseText, &r.praiseText}},
        {"publisher", {&p.publisher, &r.publisher}},       {"deposit", {&p.deposit, &r.deposit}},
        {"publishTime", {&p.publishTime, &r.publishTime}}, {"status", {&p.status, &r.status}},
        {"acceptPath", {&p.acceptPath, &r.acceptPath}}};
    for (const auto& [name, values] : fields) {
      if (*values.first != *values.second) {
        return ::testing::AssertionFailure()
               << "task " << i << " field " << name << ": product \"" << Printable(*values.first) << "\", reference \""
               << Printable(*values.second) << "\"";
      }
    }
  }
  if (product.size() != reference.size()) {
    return ::testing::AssertionFailure() << "product cut " << product.size() << " tasks, reference "
                                         << reference.size();
  }
  return ::testing::AssertionSuccess();
}

// TaskView::Contains against text::contains, for every field of every task and every
// marker the judge looks for (and a few it does not).
::testing::AssertionResult ContainsAsTheTextPrimitive(std::string_view page) {
  static const std::vector<std::string> markers = {G("等待任务接手人"),
                                                   G("马上带字好评"),
                                                   G("马上<b>不</b>带字好评"),
                                                   G("1天后带字好评"),
                                                   G("2天后带字好评"),
                                                   G("3天后带字好评"),
                                                   "'",
                                                   "<",
                                                   "z",
                                                   "\xB5"};
  WalkCursors cursors;
  for (int t = 0; const auto task = CutNextTaskView(page, cursors); ++t) {
    for (std::string_view field : {task->orderNumber, task->praiseText, task->publisher, task->deposit,
                                   task->publishTime, task->status, task->acceptPath}) {
      for (const std::string& marker : markers) {
        if (task->Contains(field, marker) != text::contains(field, marker)) {
          return ::testing::AssertionFailure()
                 << "task " << t << " field \"" << Printable(field.substr(0, 80)) << "...\" (" << field.size()
                 << " bytes), marker \"" << Printable(marker) << "\"";
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Pages as the platform renders them, then broken: markers dropped, doubled or written in
// capitals, double-byte text and stray lead bytes put anywhere (also inside a character),
// cut off at any byte. Every page is made from its seed alone.
class PageGenerator {
 public:
  explicit PageGenerator(unsigned seed) : m_random(seed) {}

  std::string Page() {
    std::vector<fake::TaskSpec> tasks;
    const int count = Below(4) == 0 ? Below(3) : Below(40);
    for (int i = 0; i < count; ++i) tasks.push_back(Task(i));
    std::string page = fake::RenderListPage(tasks);
    const int breaks = Below(3) == 0 ? 0 : 1 + Below(12);
    for (int i = 0; i < breaks; ++i) Break(page);
    if (Below(4) == 0 && !page.empty()) page.resize(static_cast<std::size_t>(Below(static_cast<int>(page.size()))));
    return page;
  }

 private:
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(m_random() % static_cast<unsigned>(n)); }

  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
  }

  std::string Chinese(int characters) {
    static const std::vector<std::string> words = {"担保金", "给买方", "好评",   "马上", "天后", "等待", "任务",
                                                   "接手人", "卖家",   "订单号", "收货", "元",   "：",   "，"};
    std::string s;
    while (characters-- > 0) s += Pick(words);
    return s;
  }

  fake::TaskSpec Task(int i) {
    static const std::vector<std::string> praise = {"马上带字好评",  "马上<b>不</b>带字好评",
                                                    "1天后带字好评", "2天后带字好评",
                                                    "3天后带字好评", "马上带字好评 2天后带字好评"};
    fake::TaskSpec t;
    t.orderNumber = "VK" + std::to_string(10000000 + Below(90000000));
    t.praiseCell = Pick(praise);
    if (Below(3) == 0) t.praiseCell += "<span>" + Chinese(Below(6)) + "</span>";
    t.publisher = Below(2) == 0 ? "seller_" + std::to_string(i) : "卖家" + Chinese(Below(3));
    t.deposit = std::to_string(Below(400)) + (Below(2) == 0 ? ".00" : "");
    t.publishTime = Below(5) == 0 ? Chinese(20 + Below(10)) : "2010-6-" + std::to_string(1 + Below(28)) + " 9:05:00";
    t.status = Below(3) == 0 ? "已被接手" : "等待任务接手人";
    t.acceptPath = (Below(2) == 0 ? "pjieshou.asp?id=" : "k_jieshou.asp?id=") + std::to_string(i);
    if (Below(2) == 0) t.linkId = std::to_string(i);
    t.publishTimeAsListItem = Below(3) == 0;
    // Remarks around the 50-byte limit of a publish time read from the plain cell.
    t.remark = Chinese(23 + Below(5)) + std::string(static_cast<std::size_t>(Below(3)), 'x');
    return t;
  }

  void Break(std::string& page) {
    static const std::vector<std::string> markers = {G("担保金给买方"),
                                                     "list1",
                                                     "\t\t\t<p>",
                                                     "</p>",
                                                     "UserInfo.asp?uid=",
                                                     "'",
                                                     "<",
                                                     "  <p>",
                                                     "<li class=\"list2\">",
                                                     " </li>",
                                                     "<p>",
                                                     ")",
                                                     "('",
                                                     "(",
                                                     G("等待任务接手人")};
    const std::size_t at = page.empty() ? 0 : static_cast<std::size_t>(Below(static_cast<int>(page.size()) + 1));
    switch (Below(7)) {
      case 0:  // drop one occurrence of a marker
      case 1: {
        const std::string& marker = Pick(markers);
        const std::size_t hit = page.find(marker, at);
        if (hit != std::string::npos) page.erase(hit, marker.size());
        break;
      }
      case 2:  // a marker where it does not belong, maybe inside a character
        page.insert(at, Pick(markers));
        break;
      case 3:
        page.insert(at, G(Chinese(1 + Below(30))));
        break;
      case 4:  // a lone lead byte shifts every character after it
        page.insert(at, 1, static_cast<char>(0x81 + Below(0x7E)));
        break;
      case 5: {  // a marker written in capitals
        const std::string& marker = Pick(markers);
        const std::size_t hit = page.find(marker, at);
        if (hit == std::string::npos) break;
        for (std::size_t k = hit; k < hit + marker.size(); ++k)
          page[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(page[k])));
        break;
      }
      default:  // a stretch of the page lost
        page.erase(at, static_cast<std::size_t>(Below(400)));
        break;
    }
  }

  std::mt19937 m_random;
};

TEST(ListPageWalkDifferential, EveryFixtureIsCutAsTheReferenceCutsIt) {
  int fixtures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VELKOR_TEST_DATA_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("list_page_", 0) != 0) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto reference = testing::ReferenceListPageWalk(page);
    EXPECT_FALSE(reference.empty()) << name;
    EXPECT_TRUE(SameTasks(ProductWalk(page), reference)) << name;
    ++fixtures;
  }
  EXPECT_GE(fixtures, 6);
}

TEST(ListPageWalkDifferential, GeneratedPagesAreCutAsTheReferenceCutsThem) {
  std::size_t tasks = 0;
  for (unsigned seed = 1; seed <= 3000; ++seed) {
    const std::string page = PageGenerator(seed).Page();
    const auto reference = testing::ReferenceListPageWalk(page);
    tasks += reference.size();
    ASSERT_TRUE(SameTasks(ProductWalk(page), reference)) << "seed " << seed;
    ASSERT_TRUE(ContainsAsTheTextPrimitive(page)) << "seed " << seed;
  }
  // The generator must give the walk real work, not only empty pages.
  EXPECT_GT(tasks, 20000u);
}

TEST(ListPageWalkDifferential, MarkerSoupIsCutAsTheReferenceCutsIt) {
  const std::vector<std::string> pieces = {G("担保金给买方"), "list1", "LIST1", "<p>", "<P>", "</p>", "\t\t\t<p>",
                                           "UserInfo.asp?uid=", "userinfo.ASP?UID=", "'", "<", ")", "('", "  <p>",
                                           "<li class=\"list2\">", " </li>", "\xB0\xA1", "\xB0", "x",
                                           G("等待任务接手人"), std::string(40, 'y'),
                                           // A link cell or a double-byte stretch longer than the walk's short cuts.
                                           std::string(300, 'z'), Repeated(G("卖"), 40)};
  std::mt19937 random(11);
  for (int round = 0; round < 3000; ++round) {
    std::string page;
    const int n = static_cast<int>(random() % 150);
    for (int i = 0; i < n; ++i) page += pieces[random() % pieces.size()];
    ASSERT_TRUE(SameTasks(ProductWalk(page), testing::ReferenceListPageWalk(page))) << "round " << round;
    ASSERT_TRUE(ContainsAsTheTextPrimitive(page)) << "round " << round;
  }
}

}  // namespace
}  // namespace velkor::grabbing
