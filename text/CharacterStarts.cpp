// SPDX-License-Identifier: MIT
#include "CharacterStarts.h"

namespace velkor::text {
namespace {

bool IsHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// A run of high bytes longer than this before a byte is measured whole and remembered.
constexpr std::size_t kLookBack = 32;

}  // namespace

bool CharacterStarts::IsStart(std::size_t index) {
  // A byte below 0x80 always ends a character, so only the run of high bytes right
  // before `index` decides: `index` begins a character when that run is even.
  std::size_t run = 0;
  while (run < index && IsHigh(m_text[index - run - 1])) {
    if (++run > kLookBack) break;
  }
  if (run <= kLookBack) return run % 2 == 0;

  auto known = m_longRuns.upper_bound(index - 1);
  if (known != m_longRuns.begin()) {
    --known;
    if (index - 1 < known->second) return (index - known->first) % 2 == 0;
  }
  std::size_t first = index - run;
  while (first > 0 && IsHigh(m_text[first - 1])) --first;
  std::size_t end = index;
  while (end < m_text.size() && IsHigh(m_text[end])) ++end;
  m_longRuns.emplace(first, end);
  return (index - first) % 2 == 0;
}

}  // namespace velkor::text
