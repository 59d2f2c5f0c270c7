// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

#include "grabbing/Judge.h"
#include "grabbing/TaskRecord.h"

namespace velkor::grabbing {

// The rejected tasks already reported in this run, so that a task that keeps waiting on
// the list page is logged once per reason and not at every poll. Keyed by order number,
// publisher and the rules' findings; the oldest keys are forgotten beyond the capacity, so
// a day of scanning keeps its memory bounded.
class ReportedRejections {
 public:
  static constexpr std::size_t kDefaultCapacity = 10000;

  explicit ReportedRejections(std::size_t capacity = kDefaultCapacity);

  // A new run: nothing has been reported yet.
  void Clear();
  // A new list page: what was reported on the pages before counts as seen.
  void NextPage();
  // True when the rejection is news: not reported in this run, or reported on this very
  // page (a task offered to two praise modes is judged, and logged, for each).
  [[nodiscard]] bool ShouldReport(const TaskRecord& task, const Judgement& judgement);

  [[nodiscard]] std::size_t size() const { return m_pageOf.size(); }

 private:
  std::size_t m_capacity;
  std::uint64_t m_page = 0;
  std::unordered_map<std::string, std::uint64_t> m_pageOf;  // key -> the page it was first reported on
  std::deque<std::string> m_order;                          // the keys, oldest first
};

}  // namespace velkor::grabbing
