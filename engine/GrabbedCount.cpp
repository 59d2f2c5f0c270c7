// SPDX-License-Identifier: MIT
#include "GrabbedCount.h"

#include <utility>

#include "text/IntegerValue.h"

namespace velkor::engine {

// Each win overwrites whatever the user typed with the new count, so TargetReached compares
// integer values again until the next SetShownText.
int GrabbedCount::Add() {
  const std::lock_guard lock(m_mutex);
  ++m_value;
  m_shown = std::to_string(m_value);
  m_shownIsOwn = true;
  return m_value;
}

// Typed text is kept exactly as given and marks the box as the user's, so only exact text equality
// can reach the target.
void GrabbedCount::SetShownText(std::string text) {
  const std::lock_guard lock(m_mutex);
  m_shown = std::move(text);
  m_shownIsOwn = false;
}

int GrabbedCount::Value() const {
  const std::lock_guard lock(m_mutex);
  return m_value;
}

bool GrabbedCount::TargetReached(std::string_view targetText) const {
  const std::lock_guard lock(m_mutex);
  if (m_shown == targetText) return true;
  // With user-typed "7" and target "07", the texts differ and the integer branch is skipped, so
  // the target is not reached.
  return m_shownIsOwn && m_value == text::IntegerValue(targetText);
}

}  // namespace velkor::engine
