// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "grabbing/TaskRecord.h"

namespace velkor::grabbing {

struct PageMarkers;

// The three positions that carry over from one task to the next within one walk of a
// list page: order number, publisher and deposit. All 0 at the start of a walk. One
// WalkCursors serves one walk of one page: start afresh for every page.
struct WalkCursors {
  int order = 0;
  int publisher = 0;
  int deposit = 0;
  // Where the page's markers stand, as far as the walk has searched, so that no search
  // reads again what an earlier one passed. Made by the first cut of the walk.
  std::shared_ptr<PageMarkers> markers;
};

// One task's fields as views into the page they were cut from; the walk copies them
// into a TaskRecord only for a task it judges, so most tasks cost no allocation.
struct TaskView {
  std::string_view orderNumber;
  std::string_view praiseText;
  std::string_view publisher;
  std::string_view deposit;
  std::string_view publishTime;
  std::string_view status;
  std::string_view acceptPath;

  // The walk's searches of the page, for Contains; set by CutNextTaskView.
  PageMarkers* markers = nullptr;

  [[nodiscard]] TaskRecord ToRecord() const;

  // text::contains(field, marker) for a field of this task, answered from the walk's
  // searches of the page: a status or praise cell that runs on over much of the page (its
  // closing marker missing) is not read again for every task. Any other text is searched
  // as it is.
  [[nodiscard]] bool Contains(std::string_view field, std::string_view marker) const;
};

// Cuts the next task of a GBK list page at the platform's fixed markers and byte
// offsets, moving the cursors on. Empty when no deposit marker follows the deposit
// cursor: the walk is over. A missing marker gives -1 and the arithmetic goes on with
// it; every cut is clamped to the page, and each task moves the deposit cursor at
// least 38 bytes forward, so a walk always ends. A whole walk costs time linear in the
// page's length, however the markers are missing or repeated. The views live as long
// as the page.
[[nodiscard]] std::optional<TaskView> CutNextTaskView(std::string_view page, WalkCursors& cursors);

}  // namespace velkor::grabbing
