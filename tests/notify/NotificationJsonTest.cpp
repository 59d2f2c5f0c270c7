// SPDX-License-Identifier: MIT
#include "notify/NotificationJson.h"

#include <gtest/gtest.h>

#include <string>

namespace velkor::notify {
namespace {

using namespace std::chrono_literals;

TaskFacts SomeTask() { return TaskFacts{"A1001", "张三", "12.50", "2024-5-3 12:00:01"}; }

struct KindCase {
  const char* name;
  Notification notification;
  std::string json;
};

// One exact body per kind: the field order, which fields each kind carries, and the sentence.
TEST(NotificationJson, EachKindHasItsExactBytes) {
  // Only won and unknown carry the task fields, and only won carries reaction_ms. An empty
  // platform explanation drops the trailing explanation clause.
  const KindCase cases[] = {
      {"won", MakeWon(SomeTask(), 183ms),
       R"({"event":"won","order":"A1001","publisher":"张三","deposit":"12.50","published":"2024-5-3 12:00:01",)"
       R"("reaction_ms":183,"text":"抢到任务：订单号 A1001，发布人 张三，担保金 12.50 元，发布时间 2024-5-3 12:00:01，)"
       R"(用时 183 毫秒。"})"},
      {"target", MakeTargetReached(), R"({"event":"target_reached","text":"已达到设定的任务数，自动停止扫描。"})"},
      {"refused", MakeRefusedByPlatform("您的等级积分小于10"),
       R"({"event":"refused","text":"平台拒绝了您的请求，已自动停止扫描。平台的说明：您的等级积分小于10"})"},
      {"refused without words", MakeRefusedByPlatform(""),
       R"({"event":"refused","text":"平台拒绝了您的请求，已自动停止扫描。"})"},
      {"relogin", MakeReloginRefused(), R"({"event":"relogin_refused","text":"重新登录被平台拒绝，已自动停止扫描。"})"},
      {"unreachable", MakeUnreachable(7min),
       R"({"event":"unreachable","text":"已有 7 分钟无法连接平台，程序仍在重试。"})"},
      {"reachable", MakeReachable(), R"({"event":"reachable","text":"平台已恢复连接，扫描继续。"})"},
      {"unknown", MakeOutcomeUnknown(SomeTask()),
       R"({"event":"unknown","order":"A1001","publisher":"张三","deposit":"12.50","published":"2024-5-3 12:00:01",)"
       R"("text":"接手请求没有得到回答，不知是否抢到：订单号 A1001，发布人 张三。请到平台查看。"})"},
      {"test", MakeTest(), R"({"event":"test","text":"这是一条测试通知，收到说明设置正确。"})"},
  };
  for (const KindCase& c : cases) EXPECT_EQ(ToJson(c.notification), c.json) << c.name;
}

// Only the order number and publisher are converted from GBK here. The deposit and time are plain
// ASCII and pass through unchanged.
TEST(NotificationJson, TheEngineGbkFactsArriveAsUtf8) {
  // 张三 and 订单 in GBK, as the list page holds them.
  const TaskFacts task = TaskFactsFromGbk(
      "\xB6\xA9\xB5\xA5"
      "7",
      "\xD5\xC5\xC8\xFD", "5", "2024-1-2 3:04:05");
  EXPECT_EQ(task.orderNumber, "订单7");
  EXPECT_EQ(task.publisher, "张三");
  const std::string json = ToJson(MakeOutcomeUnknown(task));
  EXPECT_TRUE(json.starts_with(R"({"event":"unknown","order":"订单7","publisher":"张三",)")) << json;
}

struct EscapeCase {
  const char* name;
  std::string input;
  std::string json;
};

TEST(NotificationJson, StringsAreEscapedForAnyInput) {
  const EscapeCase cases[] = {
      {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
      {"short escapes", "\n\r\t\b\f", R"("\n\r\t\b\f")"},
      {"other controls", "\x01\x1f\x7f", R"("\u0001\u001f\u007f")"},
      {"slash stays", "a/b", R"("a/b")"},
      {"Chinese and emoji stay raw", "中文😀", "\"中文😀\""},
      {"line and paragraph separators", "a\u2028b\u2029c", R"("a\u2028b\u2029c")"},
      {"stray byte",
       "a\xff"
       "b",
       "\"a\uFFFDb\""},
      {"cut sequence at the end", "a\xe4\xb8", "\"a\uFFFD\uFFFD\""},
      {"overlong slash", "\xc0\xaf", "\"\uFFFD\uFFFD\""},
      {"surrogate half", "\xed\xa0\x80", "\"\uFFFD\uFFFD\uFFFD\""},
      {"NUL", std::string("a\0b", 3), "\"a\uFFFDb\""},
      {"empty", "", R"("")"},
  };
  for (const EscapeCase& c : cases) EXPECT_EQ(JsonString(c.input), c.json) << c.name;
}

TEST(NotificationJson, PageTextCannotBreakOutOfItsField) {
  // Every task field holds text that would end the JSON string early or inject a second "event"
  // key if it were not escaped.
  Notification n = MakeWon(TaskFacts{"1\",\"event\":\"x", "a\\", "\n", "\x01"}, 5ms);
  const std::string json = ToJson(n);
  EXPECT_TRUE(json.starts_with(
      R"({"event":"won","order":"1\",\"event\":\"x","publisher":"a\\","deposit":"\n","published":"\u0001",)"))
      << json;
}

}  // namespace
}  // namespace velkor::notify
