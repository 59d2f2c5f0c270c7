// SPDX-License-Identifier: MIT
#include "ListPageParser.h"

#include <functional>
#include <map>
#include <string>

#include "text/CharacterStarts.h"
#include "text/Encoding.h"
#include "text/GbkText.h"
#include "text/MarkerSearch.h"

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
// An accept path up to this long is searched for its last quote directly; a longer one
// (a link cell that runs on far) through the page's quote search, which lists them once.
constexpr std::size_t kShortPath = 256;
// A field up to this long is searched directly by TaskView::Contains.
constexpr std::size_t kShortField = 256;

int Length(std::string_view s) { return static_cast<int>(s.size()); }

// text::mid without the copy: at most length bytes from position start, empty when
// start is outside the text or length is 0 or less.
std::string_view Mid(std::string_view text, int start, int length) {
  if (start < 1 || length <= 0 || static_cast<std::size_t>(start) > text.size()) return {};
  return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
}

}  // namespace

// One search per marker of the list-page markup, over one page, shared by every task of
// the walk: each search carries on where the last one for its marker stopped.
struct PageMarkers {
  explicit PageMarkers(std::string_view text)
      : page(text),
        starts(text),
        deposit(text, DepositMarker(), kIgnoreCase, starts),
        order(text, "list1", kIgnoreCase, starts),
        tag(text, "<", false, starts),
        praiseOpen(text, kPraiseOpen, false, starts),
        praiseClose(text, "</p>", false, starts),
        profile(text, kProfileLink, kIgnoreCase, starts),
        quote(text, "'", false, starts),
        timeOpen(text, kTimeOpen, false, starts),
        timeItemOpen(text, kTimeItemOpen, false, starts),
        timeItemClose(text, kTimeItemClose, false, starts),
        paragraph(text, "<p>", false, starts),
        closeParen(text, ")", false, starts),
        argumentOpen(text, "('", false, starts) {}
  PageMarkers(const PageMarkers&) = delete;
  PageMarkers& operator=(const PageMarkers&) = delete;

  std::string_view page;
  text::CharacterStarts starts;
  // "<" and "'" hold no letter: ignoring case or not, they find the same.
  text::MarkerSearch deposit, order, tag, praiseOpen, praiseClose, profile, quote, timeOpen, timeItemOpen,
      timeItemClose, paragraph, closeParen, argumentOpen;

  // What the judge looks for in the fields (the status text, the praise markers): one
  // search per marker, made on first use, with the last field it answered for.
  struct FieldSearch {
    FieldSearch(std::string_view text, std::string_view sought, text::CharacterStarts& starts)
        : marker(sought), search(text, marker, false, starts) {}
    std::string marker;
    text::MarkerSearch search;
    std::string_view lastField;
    bool lastAnswer = false;
  };
  std::map<std::string, std::unique_ptr<FieldSearch>, std::less<>> fieldSearches;

  bool FieldContains(std::string_view field, std::string_view marker) {
    auto found = fieldSearches.find(marker);
    if (found == fieldSearches.end()) {
      found = fieldSearches.emplace(std::string(marker), std::make_unique<FieldSearch>(page, marker, starts)).first;
    }
    FieldSearch& f = *found->second;
    // A field that does not begin a character of the page (its opening marker missing) is
    // the same field task after task: its answer is kept.
    if (f.lastField.data() == field.data() && f.lastField.size() == field.size()) return f.lastAnswer;
    const std::size_t start = static_cast<std::size_t>(field.data() - page.data());
    const int from = static_cast<int>(start) + 1;
    f.lastAnswer = starts.IsStart(start)
                       ? f.search.FindEndingBy(from, from + static_cast<int>(field.size()) - 1) != text::kNotFound
                       : text::contains(field, marker);
    f.lastField = field;
    return f.lastAnswer;
  }
};

namespace {

// find(cell, marker, from) for a cell cut from the page at position cellStart: the cell
// begins a character of the page, so its characters are the page's.
int FindInCell(text::MarkerSearch& search, int cellStart, int cellLength, int from) {
  if (cellLength <= 0) return text::kNotFound;
  if (from < 1) from = 1;
  if (from > cellLength) return text::kNotFound;
  const int p = search.FindEndingBy(cellStart + from - 1, cellStart + cellLength - 1);
  return p == text::kNotFound ? p : p - cellStart + 1;
}

// The link cell runs from "<p>" through the first ")"; the path is the last quoted
// argument, without the byte before the ")". The cell is a text of its own: its
// characters are counted from its first byte.
std::string_view AcceptPath(PageMarkers& m, std::string_view cell, int cellStart) {
  const int a = FindInCell(m.argumentOpen, cellStart, Length(cell), 1) + 2;
  const int b = FindInCell(m.closeParen, cellStart, Length(cell), a) - 1;
  std::string_view path = Mid(cell, a, b - a);
  if (path.empty()) return path;
  // The path begins a character (after "('" or at the cell's start), as in the page.
  int q = text::kNotFound;
  if (path.size() <= kShortPath) {
    if (text::contains(path, "'")) q = text::findLast(path, "'");
  } else {
    const int pathStart = static_cast<int>(path.data() - m.page.data()) + 1;
    const int last = m.quote.FindLastEndingBy(pathStart + Length(path) - 1);
    if (last >= pathStart) q = last - pathStart + 1;
  }
  if (q != text::kNotFound) path = Mid(path, q + 1, Length(path) - q + 1);
  return path;
}

}  // namespace

bool TaskView::Contains(std::string_view field, std::string_view marker) const {
  if (markers == nullptr || field.size() <= kShortField || marker.empty()) return text::contains(field, marker);
  const std::less_equal<const char*> notAfter;
  const std::string_view page = markers->page;
  const bool inPage =
      notAfter(page.data(), field.data()) && notAfter(field.data() + field.size(), page.data() + page.size());
  return inPage ? markers->FieldContains(field, marker) : text::contains(field, marker);
}

TaskRecord TaskView::ToRecord() const {
  return TaskRecord{std::string(orderNumber), std::string(praiseText), std::string(publisher), std::string(deposit),
                    std::string(publishTime), std::string(status),     std::string(acceptPath)};
}

std::optional<TaskView> CutNextTaskView(std::string_view page, WalkCursors& c) {
  if (!c.markers || c.markers->page.data() != page.data() || c.markers->page.size() != page.size()) {
    c.markers = std::make_shared<PageMarkers>(page);
  }
  PageMarkers& m = *c.markers;
  // The test for another task is the deposit cursor's own search: found once, used twice.
  // Once it fails the marker is missing for good behind the cursor, and the walk is over.
  const int deposit = m.deposit.Find(c.deposit + 1);
  if (deposit == text::kNotFound) return std::nullopt;

  TaskView task;
  task.markers = &m;
  c.order = m.order.Find(c.order) + kOrderOffset;
  const int e1 = m.tag.Find(c.order);
  task.orderNumber = Mid(page, c.order, e1 - c.order);

  const int s2 = m.praiseOpen.Find(e1) + Length(kPraiseOpen);
  const int e2 = m.praiseClose.Find(s2) + kPraiseCloseSpan;
  task.praiseText = Mid(page, s2, e2 - s2);

  c.publisher = m.profile.Find(c.publisher) + Length(kProfileLink);
  const int e3 = m.quote.Find(c.publisher);
  task.publisher = Mid(page, c.publisher, e3 - c.publisher);

  c.deposit = deposit + kDepositOffset;
  const int e4 = m.tag.Find(c.deposit);
  task.deposit = Mid(page, c.deposit, e4 - c.deposit);

  int s5 = m.timeOpen.Find(e4) + Length(kTimeOpen);
  int e5 = m.tag.Find(s5);
  task.publishTime = Mid(page, s5, e5 - s5);
  if (Length(task.publishTime) > kLongestPlainTime) {
    s5 = m.timeItemOpen.Find(e4) + Length(kTimeItemOpen);
    e5 = m.timeItemClose.Find(s5);
    task.publishTime = Mid(page, s5, e5 - s5);
  }

  const int s6 = m.paragraph.Find(e5) + 3;
  const int e6 = m.tag.Find(s6);
  task.status = Mid(page, s6, e6 - s6);

  const int s7 = m.paragraph.Find(e6);
  const int e7 = m.closeParen.Find(s7) + 1;
  task.acceptPath = AcceptPath(m, Mid(page, s7, e7 - s7), s7);
  return task;
}

}  // namespace velkor::grabbing
