// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grabbing/ListPageParser.h"
#include "text/Encoding.h"
#include "tools/fake-platform/ListPageTemplate.h"

namespace velkor::grabbing {
namespace {

std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

TEST(ListPageTemplate, EveryFieldComesBackFromThePlatformsMarkup) {
  fake::TaskSpec plain;
  plain.orderNumber = "VK20100621";
  plain.praiseCell = "马上<b>不</b>带字好评";
  plain.publisher = "张三";
  plain.deposit = "99.90";
  plain.publishTime = "2010-6-21 9:05:00";
  plain.acceptPath = "k_jieshou.asp?id=7";
  fake::TaskSpec listItem = plain;
  listItem.orderNumber = "VK2";
  listItem.publisher = "li_si";
  listItem.status = "已被接手";
  listItem.publishTimeAsListItem = true;
  listItem.linkId = "8";
  listItem.acceptPath = "pjieshou.asp?id=8";
  const std::string page = fake::RenderListPage({plain, listItem});

  std::vector<TaskRecord> tasks;
  WalkCursors cursors;
  while (auto t = CutNextTaskView(page, cursors)) tasks.push_back(t->ToRecord());
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[0].orderNumber, "VK20100621");
  EXPECT_EQ(tasks[0].praiseText, G("马上<b>不</b>带字好评</p>\r\n"));
  EXPECT_EQ(tasks[0].publisher, G("张三"));
  EXPECT_EQ(tasks[0].deposit, "99.90");
  EXPECT_EQ(tasks[0].publishTime, "2010-6-21 9:05:00");
  EXPECT_EQ(tasks[0].status, G("等待任务接手人"));
  EXPECT_EQ(tasks[0].acceptPath, "k_jieshou.asp?id=7");
  EXPECT_EQ(tasks[1].orderNumber, "VK2");
  EXPECT_EQ(tasks[1].publisher, "li_si");
  EXPECT_EQ(tasks[1].publishTime, "2010-6-21 9:05:00");
  EXPECT_EQ(tasks[1].status, G("已被接手"));
  EXPECT_EQ(tasks[1].acceptPath, "pjieshou.asp?id=8");
}

}  // namespace
}  // namespace velkor::grabbing
