// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "grabbing/TaskRecord.h"
#include "text/GbkText.h"

namespace velkor::testing {

// The list-page walk written out step by step with the plain text primitives: every search
// starts afresh from its cursor or from the end of the field before, nothing is remembered.
// It is slow on long pages on purpose; the product walk must cut exactly the same tasks.
inline std::vector<grabbing::TaskRecord> ReferenceListPageWalk(std::string_view page) {
  using text::find;
  using text::mid;
  const std::string_view deposit = "\xB5\xA3\xB1\xA3\xBD\xF0\xB8\xF8\xC2\xF2\xB7\xBD";  // 担保金给买方
  const std::string_view timeItem = "<li class=\"list2\">";
  constexpr bool kIgnoreCase = true;

  std::vector<grabbing::TaskRecord> tasks;
  int o = 0;
  int u = 0;
  int d = 0;
  while (find(page, deposit, d + 1, kIgnoreCase) != text::kNotFound) {
    grabbing::TaskRecord t;

    o = find(page, "list1", o, kIgnoreCase) + 43;
    const int e1 = find(page, "<", o, kIgnoreCase);
    t.orderNumber = mid(page, o, e1 - o);

    const int s2 = find(page, "\t\t\t<p>", e1) + 6;
    const int e2 = find(page, "</p>", s2) + 6;
    t.praiseText = mid(page, s2, e2 - s2);

    u = find(page, "UserInfo.asp?uid=", u, kIgnoreCase) + 17;
    const int e3 = find(page, "'", u, kIgnoreCase);
    t.publisher = mid(page, u, e3 - u);

    d = find(page, deposit, d + 1, kIgnoreCase) + 37;
    const int e4 = find(page, "<", d);
    t.deposit = mid(page, d, e4 - d);

    int s5 = find(page, "  <p>", e4) + 5;
    int e5 = find(page, "<", s5);
    t.publishTime = mid(page, s5, e5 - s5);
    if (t.publishTime.size() > 50) {
      s5 = find(page, timeItem, e4) + 18;
      e5 = find(page, " </li>", s5);
      t.publishTime = mid(page, s5, e5 - s5);
    }

    const int s6 = find(page, "<p>", e5) + 3;
    const int e6 = find(page, "<", s6);
    t.status = mid(page, s6, e6 - s6);

    const int s7 = find(page, "<p>", e6);
    const int e7 = find(page, ")", s7) + 1;
    const std::string cell = mid(page, s7, e7 - s7);
    const int a = find(cell, "('") + 2;
    const int b = find(cell, ")", a) - 1;
    t.acceptPath = mid(cell, a, b - a);
    if (text::contains(t.acceptPath, "'")) {
      const int q = text::findLast(t.acceptPath, "'");
      t.acceptPath = mid(t.acceptPath, q + 1, static_cast<int>(t.acceptPath.size()) - q + 1);
    }
    tasks.push_back(std::move(t));
  }
  return tasks;
}

}  // namespace velkor::testing
