// SPDX-License-Identifier: MIT
#include "ByteSearch.h"

#include <algorithm>
#include <cstring>

namespace velkor::text {
namespace {

unsigned char FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool EqualsFolded(const char* a, std::string_view marker) {
  for (std::size_t k = 0; k < marker.size(); ++k) {
    if (FoldAscii(static_cast<unsigned char>(a[k])) != FoldAscii(static_cast<unsigned char>(marker[k]))) return false;
  }
  return true;
}

}  // namespace

bool HasAsciiLetter(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return IsAsciiLetter(static_cast<unsigned char>(c)); });
}

std::size_t FindBytesFolded(std::string_view text, std::string_view marker, std::size_t at) {
  if (at > text.size() || marker.size() > text.size() - at) return std::string_view::npos;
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

}  // namespace velkor::text
