// SPDX-License-Identifier: MIT
#include "GbkText.h"

#include "ByteSearch.h"

namespace velkor::text {
namespace {

bool IsHigh(unsigned char c) { return c >= 0x80; }

// Tells whether byte index p begins a character when the scan started at byte index s.
// A byte below 0x80 always ends a character (it is a single byte or a trail byte), so
// only the run of high bytes right before p decides: an even run means p starts a
// character. `known` is an index <= p already known to start a character; the walk
// back never passes it, so repeated calls with a moving `known` stay linear.
bool StartsCharacter(std::string_view text, std::size_t known, std::size_t p) {
  std::size_t run = 0;
  std::size_t i = p;
  while (i > known && IsHigh(static_cast<unsigned char>(text[i - 1]))) {
    --i;
    ++run;
  }
  return run % 2 == 0;
}

// Search from byte index start for a match that begins a character of the text, the
// characters being counted from the text's first byte.
std::size_t AlignedSearch(std::string_view text, std::string_view marker, std::size_t start, bool fold) {
  std::size_t known = 0;
  std::size_t at = start;
  for (;;) {
    const std::size_t p = FindBytes(text, marker, at, fold);
    if (p == std::string_view::npos) return p;
    if (StartsCharacter(text, known, p)) return p;
    // p is a second byte, so p + 1 begins the next character.
    known = p + 1;
    at = p + 1;
  }
}

}  // namespace

int find(std::string_view text, std::string_view marker, int from, bool ignoreCase) {
  if (from < 1) from = 1;
  if (text.empty() || static_cast<std::size_t>(from) > text.size()) return kNotFound;
  if (marker.empty()) return 1;
  const bool fold = ignoreCase && HasAsciiLetter(marker);
  const std::size_t p = AlignedSearch(text, marker, static_cast<std::size_t>(from - 1), fold);
  return p == std::string_view::npos ? kNotFound : static_cast<int>(p + 1);
}

int findLast(std::string_view text, std::string_view marker) {
  if (text.empty()) return kNotFound;
  if (marker.empty()) return 1;
  int last = kNotFound;
  std::size_t at = 0;
  for (;;) {
    const std::size_t p = AlignedSearch(text, marker, at, false);
    if (p == std::string_view::npos) return last;
    last = static_cast<int>(p + 1);
    // The match began a character; the next candidate is sought from the character after it.
    at = p + (IsHigh(static_cast<unsigned char>(text[p])) ? 2 : 1);
    if (at >= text.size()) return last;
  }
}

std::string mid(std::string_view text, int start, int length) {
  if (start < 1 || length <= 0 || static_cast<std::size_t>(start) > text.size()) return {};
  return std::string(text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length)));
}

bool contains(std::string_view text, std::string_view marker) { return find(text, marker) != kNotFound; }

}  // namespace velkor::text
