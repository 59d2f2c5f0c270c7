// SPDX-License-Identifier: MIT
#include "TaskLine.h"

#include "text/Encoding.h"

namespace velkor::grabbing {
namespace {

// Builds a task's two text lines from GBK labels. The labels are converted once, on first use, and
// shared by both builders through a function-local static.
struct Labels {
  std::string name = text::Utf8ToGbk("姓名：");
  std::string order = text::Utf8ToGbk(" 订单号：");
  std::string deposit = text::Utf8ToGbk(" 单保金额：");
  std::string time = text::Utf8ToGbk(" 发布时间：");
  std::string status = text::Utf8ToGbk(" 发布状态：");
  std::string yuanTime = text::Utf8ToGbk("元 发布时间：");
};

const Labels& TheLabels() {
  // Built on the first call only; C++ makes this initialisation thread-safe, so concurrent callers
  // convert nothing twice.
  static const Labels labels;
  return labels;
}

}  // namespace

std::string TaskLine(const TaskRecord& task) {
  const Labels& l = TheLabels();
  return l.name + task.publisher + l.order + task.orderNumber + l.deposit + task.deposit + l.time + task.publishTime +
         l.status + task.status;
}

// Unlike TaskLine, "元" sits before the time label, so a deposit of "5" reads "5元 发布时间：", and the
// status is left out.
std::string AcceptedLine(const TaskRecord& task) {
  const Labels& l = TheLabels();
  return l.name + task.publisher + l.order + task.orderNumber + l.deposit + task.deposit + l.yuanTime +
         task.publishTime + "\r\n";
}

}  // namespace velkor::grabbing
