// SPDX-License-Identifier: MIT
#include "MarkerSearch.h"

#include <algorithm>

#include "text/ByteSearch.h"
#include "text/GbkText.h"

namespace velkor::text {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

int Position(std::size_t index) { return index == kNone ? kNotFound : static_cast<int>(index + 1); }

}  // namespace

MarkerSearch::MarkerSearch(std::string_view text, std::string_view marker, bool ignoreCase, CharacterStarts& starts)
    : m_text(text), m_marker(marker), m_fold(ignoreCase && HasAsciiLetter(marker)), m_starts(starts) {}

std::size_t MarkerSearch::Scan(std::size_t at) {
  for (;;) {
    const std::size_t p = FindBytes(m_text, m_marker, at, m_fold);
    if (p == kNone || m_starts.IsStart(p)) return p;
    // p is the second byte of a character, so p + 1 begins the next one.
    at = p + 1;
  }
}

void MarkerSearch::ListAll() {
  m_listed = true;
  for (std::size_t at = 0;;) {
    const std::size_t p = Scan(at);
    if (p == kNone) return;
    m_all.push_back(static_cast<int>(p));
    at = p + 1;
  }
}

int MarkerSearch::Find(int from) {
  const std::size_t at = from < 1 ? 0 : static_cast<std::size_t>(from - 1);
  if (at >= m_text.size()) return kNotFound;
  if (m_marker.empty()) return 1;
  if (!m_listed) {
    if (m_known && at >= m_from) {
      // Nothing lies between m_from and m_hit; past m_hit the bytes are new.
      if (m_hit == kNone || at <= m_hit) return Position(m_hit);
      m_from = at;
      m_hit = Scan(at);
      return Position(m_hit);
    }
    if (!m_known) {
      m_known = true;
      m_from = at;
      m_hit = Scan(at);
      return Position(m_hit);
    }
    ListAll();
  }
  const auto next = std::lower_bound(m_all.begin(), m_all.end(), static_cast<int>(at));
  return next == m_all.end() ? kNotFound : *next + 1;
}

int MarkerSearch::FindEndingBy(int from, int last) {
  const int p = Find(from);
  if (p == kNotFound || p + static_cast<int>(m_marker.size()) - 1 > last) return kNotFound;
  return p;
}

int MarkerSearch::FindLastEndingBy(int last) {
  if (last < static_cast<int>(m_marker.size()) || m_marker.empty()) return kNotFound;
  if (!m_listed) ListAll();
  // Matches beginning at byte index last - size or before end by position `last`.
  const int latest = last - static_cast<int>(m_marker.size());
  const auto after = std::upper_bound(m_all.begin(), m_all.end(), latest);
  return after == m_all.begin() ? kNotFound : *(after - 1) + 1;
}

}  // namespace velkor::text
