// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grabbing/Blacklist.h"
#include "grabbing/ListUrls.h"
#include "grabbing/PraiseMode.h"
#include "grabbing/TaskLine.h"
#include "text/Encoding.h"

namespace velkor::grabbing {
namespace {

std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

struct BlacklistCase {
  const char* text;  // UTF-8
  std::vector<const char*> names;
};

TEST(Blacklist, SplitsAtBothCommasTrimsAndDropsEmptyNames) {
  const std::vector<BlacklistCase> cases = {
      {"", {}},
      {"张三,李四", {"张三", "李四"}},
      {"张三，李四", {"张三", "李四"}},         // full-width comma
      {"张三, 李四", {"张三", "李四"}},         // a space after the comma
      {"　张三　，　李四 ", {"张三", "李四"}},  // ideographic spaces
      {",,张三,,", {"张三"}},
      {" , ，", {}},
      {"a b,c", {"a b", "c"}},  // inner spaces stay
      {"abc", {"abc"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> expected;
    for (const char* n : c.names) expected.push_back(G(n));
    EXPECT_EQ(BlacklistNames(G(c.text)), expected) << c.text;
  }
}

TEST(Blacklist, FullWidthCommaIsSeenOnlyAsAWholeCharacter) {
  // "\xB0\xA3" is one character whose trail byte is A3; the AC after it begins the next
  // one, so no "，" stands here.
  const std::string text = "x\xB0\xA3\xAC\xA1y";
  EXPECT_EQ(BlacklistNames(text), std::vector<std::string>{text});
}

TEST(TaskLine, JoinsTheFieldsWithTheLogsLabels) {
  TaskRecord t;
  t.publisher = G("张三");
  t.orderNumber = "VK1";
  t.deposit = "50.00";
  t.publishTime = "2010-6-21 9:05:00";
  t.status = G("等待任务接手人");
  t.acceptPath = "ignored";
  EXPECT_EQ(TaskLine(t),
            G("姓名：张三 订单号：VK1 单保金额：50.00 发布时间：2010-6-21 9:05:00 发布状态：等待任务接手人"));
  EXPECT_EQ(AcceptedLine(t), G("姓名：张三 订单号：VK1 单保金额：50.00元 发布时间：2010-6-21 9:05:00\r\n"));
}

TEST(ListUrls, TheTwelveListPages) {
  const std::string stamp = "2010621";
  const std::vector<std::vector<std::string>> expected = {
      {"taobaoList.asp?looklei=0&time=2010621", "taobaoList.asp?looklei=1", "taobaoList.asp?looklei=2",
       "taobaoList.asp?looklei=3"},
      {"paipaiList.asp?looklei=0", "paipaiList.asp?looklei=1", "paipaiList.asp?looklei=2", "paipaiList.asp?looklei=3"},
      {"youaList.asp?looklei=0&time=2010621", "youaList.asp?looklei=1", "youaList.asp?looklei=2",
       "youaList.asp?looklei=3"},
  };
  for (int area = 1; area <= 3; ++area) {
    for (int zone = 0; zone < 4; ++zone) {
      EXPECT_EQ(ListPath(area, zone, stamp), expected[area - 1][zone]) << area << "/" << zone;
    }
  }
  EXPECT_EQ(ListPath(0, 0, stamp), "");
  EXPECT_EQ(ListPath(-1, 1, stamp), "");
  EXPECT_EQ(ListPath(4, 1, stamp), "");
}

TEST(PraiseMode, MarkersAreWrittenAsThePlatformWritesThem) {
  const auto& modes = PraiseModes();
  EXPECT_EQ(modes[0].marker, G("马上带字好评"));
  EXPECT_EQ(modes[1].marker, G("马上<b>不</b>带字好评"));
  EXPECT_EQ(modes[2].marker, G("1天后带字好评"));
  EXPECT_EQ(modes[3].marker, G("2天后带字好评"));
  EXPECT_EQ(modes[4].marker, G("3天后带字好评"));
  EXPECT_EQ(modes[0].enabled, &settings::Settings::praiseNowText);
  EXPECT_EQ(modes[4].enabled, &settings::Settings::praiseDay3Text);
}

}  // namespace
}  // namespace velkor::grabbing
