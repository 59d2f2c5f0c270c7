// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "text/CharacterStarts.h"

namespace velkor::text {

// find() of text/GbkText.h for one marker in one text, asked again and again as a walk
// over the text moves on. It remembers what earlier searches found, so no search reads
// bytes that an earlier one already passed, and a marker found missing from some point
// on is known missing from there: a whole walk costs time linear in the text's length.
// Text, marker and character starts must outlive the search.
class MarkerSearch {
 public:
  MarkerSearch(std::string_view text, std::string_view marker, bool ignoreCase, CharacterStarts& starts);

  // As text::find(text, marker, from, ignoreCase): the 1-based position of the first match
  // that begins a character at or after position from, -1 when there is none.
  [[nodiscard]] int Find(int from);

  // As Find, but a match that ends after position `last` counts as none: find() within
  // the part of the text that ends there.
  [[nodiscard]] int FindEndingBy(int from, int last);

  // The 1-based position of the last match that begins a character and ends at or before
  // position `last`, -1 when there is none.
  [[nodiscard]] int FindLastEndingBy(int last);

 private:
  // The first match from byte index `at` that begins a character; npos when none.
  [[nodiscard]] std::size_t Scan(std::size_t at);
  // Every match of the text, once a search has gone back behind an earlier one.
  void ListAll();

  std::string_view m_text;
  std::string_view m_marker;
  bool m_fold;
  CharacterStarts& m_starts;

  // While the searches move forward: the first match at or after m_from is m_hit.
  bool m_known = false;
  std::size_t m_from = 0;
  std::size_t m_hit = 0;

  bool m_listed = false;
  std::vector<int> m_all;  // 0-based byte indices; a page's positions fit an int
};

}  // namespace velkor::text
