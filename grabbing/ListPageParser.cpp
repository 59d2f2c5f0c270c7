// SPDX-License-Identifier: MIT
#include "ListPageParser.h"

#include <string>

#include "text/Encoding.h"
#include "text/GbkText.h"

namespace velkor::grabbing {
namespace {

const std::string& DepositMarker() {
  static const std::string marker = text::Utf8ToGbk("担保金给买方");  // 12 bytes
  return marker;
}

constexpr bool kIgnoreCase = true;

// "list1", then 38 bytes of markup, then the order number.
constexpr int kOrderOffset = 43;
// Three TABs and "<p>" open the praise cell; the cut keeps "</p>" and the 2 bytes after it.
constexpr std::string_view kPraiseOpen = "\t\t\t<p>";
constexpr int kPraiseCloseSpan = 6;
constexpr std::string_view kProfileLink = "UserInfo.asp?uid=";
// The 12-byte deposit marker, then 25 bytes of markup, then the amount.
constexpr int kDepositOffset = 37;
constexpr std::string_view kTimeOpen = "  <p>";
constexpr std::string_view kTimeItemOpen = "<li class=\"list2\">";
constexpr std::string_view kTimeItemClose = " </li>";
// A first cut of the publish time longer than this is taken from the list item instead.
constexpr int kLongestPlainTime = 50;

int Length(std::string_view s) { return static_cast<int>(s.size()); }

// text::mid without the copy: at most length bytes from position start, empty when
// start is outside the text or length is 0 or less.
std::string_view Mid(std::string_view text, int start, int length) {
  if (start < 1 || length <= 0 || static_cast<std::size_t>(start) > text.size()) return {};
  return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
}

}  // namespace

TaskRecord TaskView::ToRecord() const {
  return TaskRecord{std::string(orderNumber), std::string(praiseText), std::string(publisher), std::string(deposit),
                    std::string(publishTime), std::string(status),     std::string(acceptPath)};
}

std::optional<TaskView> CutNextTaskView(std::string_view page, WalkCursors& c) {
  const std::string& depositMarker = DepositMarker();
  // The test for another task is the deposit cursor's own search: found once, used twice.
  const int deposit = text::find(page, depositMarker, c.deposit + 1, kIgnoreCase);
  if (deposit == text::kNotFound) return std::nullopt;

  TaskView task;
  c.order = text::find(page, "list1", c.order, kIgnoreCase) + kOrderOffset;
  const int e1 = text::find(page, "<", c.order, kIgnoreCase);
  task.orderNumber = Mid(page, c.order, e1 - c.order);

  const int s2 = text::find(page, kPraiseOpen, e1) + Length(kPraiseOpen);
  const int e2 = text::find(page, "</p>", s2) + kPraiseCloseSpan;
  task.praiseText = Mid(page, s2, e2 - s2);

  c.publisher = text::find(page, kProfileLink, c.publisher, kIgnoreCase) + Length(kProfileLink);
  const int e3 = text::find(page, "'", c.publisher, kIgnoreCase);
  task.publisher = Mid(page, c.publisher, e3 - c.publisher);

  c.deposit = deposit + kDepositOffset;
  const int e4 = text::find(page, "<", c.deposit);
  task.deposit = Mid(page, c.deposit, e4 - c.deposit);

  int s5 = text::find(page, kTimeOpen, e4) + Length(kTimeOpen);
  int e5 = text::find(page, "<", s5);
  task.publishTime = Mid(page, s5, e5 - s5);
  if (Length(task.publishTime) > kLongestPlainTime) {
    s5 = text::find(page, kTimeItemOpen, e4) + Length(kTimeItemOpen);
    e5 = text::find(page, kTimeItemClose, s5);
    task.publishTime = Mid(page, s5, e5 - s5);
  }

  const int s6 = text::find(page, "<p>", e5) + 3;
  const int e6 = text::find(page, "<", s6);
  task.status = Mid(page, s6, e6 - s6);

  // The link cell runs from "<p>" through the first ")"; the path is the last quoted
  // argument, without the byte before the ")". The cell is a text of its own: its
  // characters are counted from its first byte.
  const int s7 = text::find(page, "<p>", e6);
  const int e7 = text::find(page, ")", s7) + 1;
  const std::string_view cell = Mid(page, s7, e7 - s7);
  const int a = text::find(cell, "('") + 2;
  const int b = text::find(cell, ")", a) - 1;
  task.acceptPath = Mid(cell, a, b - a);
  if (text::contains(task.acceptPath, "'")) {
    const int q = text::findLast(task.acceptPath, "'");
    task.acceptPath = Mid(task.acceptPath, q + 1, Length(task.acceptPath) - q + 1);
  }
  return task;
}

std::optional<TaskRecord> CutNextTask(std::string_view page, WalkCursors& cursors) {
  const std::optional<TaskView> view = CutNextTaskView(page, cursors);
  if (!view) return std::nullopt;
  return view->ToRecord();
}

}  // namespace velkor::grabbing
