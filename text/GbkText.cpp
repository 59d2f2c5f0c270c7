// SPDX-License-Identifier: MIT
#include "GbkText.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace velkor::text {
namespace {

bool IsHigh(unsigned char c) { return c >= 0x80; }

unsigned char FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasAsciiLetter(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return IsAsciiLetter(static_cast<unsigned char>(c)); });
}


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

bool EqualsFolded(const char* a, std::string_view marker) {
  for (std::size_t k = 0; k < marker.size(); ++k) {
    if (FoldAscii(static_cast<unsigned char>(a[k])) != FoldAscii(static_cast<unsigned char>(marker[k]))) return false;
  }
  return true;
}

// Raw (unaligned) search for marker from byte index at; npos when absent.
std::size_t RawSearch(std::string_view text, std::string_view marker, std::size_t at, bool fold) {
  if (at > text.size() || marker.size() > text.size() - at) return std::string_view::npos;
  if (!fold) return text.find(marker, at);
  const std::size_t last = text.size() - marker.size();
  // Candidates are found with memchr on the first byte that case folding leaves alone
  // ("." in "UserInfo.asp?uid=", "1" in "list1"), which keeps the walk near memchr speed.
  std::size_t anchor = 0;
  while (anchor < marker.size() && IsAsciiLetter(static_cast<unsigned char>(marker[anchor]))) ++anchor;
  if (anchor < marker.size()) {
    const char* base = text.data();
    std::size_t from = at + anchor;
    const std::size_t stop = last + anchor;  // the anchor of the last possible start
    while (from <= stop) {
      const void* hit = std::memchr(base + from, marker[anchor], stop - from + 1);
      if (hit == nullptr) return std::string_view::npos;
      const std::size_t start = static_cast<std::size_t>(static_cast<const char*>(hit) - base) - anchor;
      if (EqualsFolded(base + start, marker)) return start;
      from = start + anchor + 1;
    }
    return std::string_view::npos;
  }
  for (std::size_t i = at; i <= last; ++i) {
    if (EqualsFolded(text.data() + i, marker)) return i;
  }
  return std::string_view::npos;
}

// Search from byte index start for a match that begins a character of the text, the
// characters being counted from the text's first byte.
std::size_t AlignedSearch(std::string_view text, std::string_view marker, std::size_t start, bool fold) {
  std::size_t known = 0;
  std::size_t at = start;
  for (;;) {
    const std::size_t p = RawSearch(text, marker, at, fold);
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
