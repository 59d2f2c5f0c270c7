// SPDX-License-Identifier: MIT
#include "notify/Notification.h"

#include <utility>

#include "text/Encoding.h"

namespace velkor::notify {

// Maps each kind to the fixed string that the webhook's "event" field carries. The switch names
// every enumerator, so the return after it is reached only by a value outside them, which is
// reported as "test".
std::string_view EventName(NotificationKind kind) {
  switch (kind) {
    case NotificationKind::Won:
      return "won";
    case NotificationKind::TargetReached:
      return "target_reached";
    case NotificationKind::RefusedByPlatform:
      return "refused";
    case NotificationKind::ReloginRefused:
      return "relogin_refused";
    case NotificationKind::Unreachable:
      return "unreachable";
    case NotificationKind::Reachable:
      return "reachable";
    case NotificationKind::OutcomeUnknown:
      return "unknown";
    case NotificationKind::Test:
      return "test";
  }
  return "test";
}

// Works like EventName: each kind has one fixed UTF-8 title, and a value outside the enumerators
// falls back to the Test title.
std::string_view Title(NotificationKind kind) {
  switch (kind) {
    case NotificationKind::Won:
      return "抢到任务";
    case NotificationKind::TargetReached:
      return "已达到任务数，自动停止";
    case NotificationKind::RefusedByPlatform:
      return "平台拒绝，自动停止";
    case NotificationKind::ReloginRefused:
      return "重新登录被拒绝，自动停止";
    case NotificationKind::Unreachable:
      return "平台失联";
    case NotificationKind::Reachable:
      return "平台恢复连接";
    case NotificationKind::OutcomeUnknown:
      return "接手结果未知";
    case NotificationKind::Test:
      return "测试通知";
  }
  return "测试通知";
}

// Converts the four GBK texts one by one into a TaskFacts in its field order, so callers must pass
// them as order number, publisher, deposit and publish time.
TaskFacts TaskFactsFromGbk(std::string_view orderNumber, std::string_view publisher, std::string_view deposit,
                           std::string_view publishTime) {
  return TaskFacts{text::GbkToUtf8(orderNumber), text::GbkToUtf8(publisher), text::GbkToUtf8(deposit),
                   text::GbkToUtf8(publishTime)};
}

// The sentence reads the task's strings, so it is built before the task is moved into the
// notification. reaction.count() is whole milliseconds: for example, 350 ms gives "用时 350 毫秒" and
// a reactionMs of 350.
Notification MakeWon(TaskFacts task, std::chrono::milliseconds reaction) {
  Notification n;
  n.kind = NotificationKind::Won;
  n.text = "抢到任务：订单号 " + task.orderNumber + "，发布人 " + task.publisher + "，担保金 " + task.deposit +
           " 元，发布时间 " + task.publishTime + "，用时 " + std::to_string(reaction.count()) + " 毫秒。";
  n.task = std::move(task);
  n.reactionMs = reaction.count();
  return n;
}

Notification MakeTargetReached() {
  return Notification{NotificationKind::TargetReached, std::nullopt, std::nullopt,
                      "已达到设定的任务数，自动停止扫描。"};
}

// An empty platformMessage leaves the fixed sentence alone; otherwise the platform's words follow
// it after a label.
Notification MakeRefusedByPlatform(std::string_view platformMessage) {
  std::string text = "平台拒绝了您的请求，已自动停止扫描。";
  if (!platformMessage.empty()) text += "平台的说明：" + std::string(platformMessage);
  return Notification{NotificationKind::RefusedByPlatform, std::nullopt, std::nullopt, std::move(text)};
}

Notification MakeReloginRefused() {
  return Notification{NotificationKind::ReloginRefused, std::nullopt, std::nullopt,
                      "重新登录被平台拒绝，已自动停止扫描。"};
}

Notification MakeUnreachable(std::chrono::minutes silentFor) {
  // silentFor.count() is the whole number of minutes as given, so 7 minutes gives "已有 7 分钟".
  return Notification{NotificationKind::Unreachable, std::nullopt, std::nullopt,
                      "已有 " + std::to_string(silentFor.count()) + " 分钟无法连接平台，程序仍在重试。"};
}

Notification MakeReachable() {
  return Notification{NotificationKind::Reachable, std::nullopt, std::nullopt, "平台已恢复连接，扫描继续。"};
}

// Keeps all four facts in task but names only the order number and the publisher in the text. It
// sets no reaction time, so its JSON has no "reaction_ms".
Notification MakeOutcomeUnknown(TaskFacts task) {
  Notification n;
  n.kind = NotificationKind::OutcomeUnknown;
  n.text = "接手请求没有得到回答，不知是否抢到：订单号 " + task.orderNumber + "，发布人 " + task.publisher +
           "。请到平台查看。";
  n.task = std::move(task);
  return n;
}

Notification MakeTest() {
  return Notification{NotificationKind::Test, std::nullopt, std::nullopt, "这是一条测试通知，收到说明设置正确。"};
}

}  // namespace velkor::notify
