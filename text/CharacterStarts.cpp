// SPDX-License-Identifier: MIT
#include "CharacterStarts.h"

namespace velkor::text {
namespace {

bool IsHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// A run of high bytes longer than this before a byte is measured whole.
constexpr std::size_t kLookBack = 32;
// A run measured that is longer than this is remembered; a shorter one costs little to
// measure again.
constexpr std::size_t kRemembered = 256;

}  // namespace

bool CharacterStarts::IsStartAfterHighByte(std::size_t index) {
  // A byte below 0x80 always ends a character, so only the run of high bytes right
  // before `index` decides: `index` begins a character when that run is even.
  std::size_t run = 0;
  while (run < index && IsHigh(m_text[index - run - 1])) {
    if (++run > kLookBack) break;
  }
  if (run <= kLookBack) return run % 2 == 0;

  const std::size_t last = index - 1;  // a high byte inside the run
  if (last >= m_lastRun.first && last < m_lastRun.second) return (index - m_lastRun.first) % 2 == 0;
  auto known = m_longRuns.upper_bound(last);
  if (known != m_longRuns.begin()) {
    --known;
    if (last < known->second) {
      m_lastRun = *known;
      return (index - known->first) % 2 == 0;
    }
  }
  std::size_t first = index - run;
  while (first > 0 && IsHigh(m_text[first - 1])) --first;
  std::size_t end = index;
  while (end < m_text.size() && IsHigh(m_text[end])) ++end;
  m_lastRun = {first, end};
  if (end - first > kRemembered) m_longRuns.emplace(first, end);
  return (index - first) % 2 == 0;
}

}  // namespace velkor::text
