// SPDX-License-Identifier: MIT
#include "OneLineText.h"

namespace velkor::settings {
namespace {

// The length of the line break at the start of text, 0 when there is none.
std::size_t LineBreakAt(std::string_view text) {
  for (const std::string_view lineBreak : {"\r", "\n", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"}) {
    if (text.starts_with(lineBreak)) return lineBreak.size();
  }
  return 0;
}

std::string JoinLines(std::string_view utf8, char separator) {
  std::string out;
  out.reserve(utf8.size());
  bool pendingBreak = false;
  while (!utf8.empty()) {
    if (const std::size_t length = LineBreakAt(utf8); length > 0) {
      pendingBreak = !out.empty();
      utf8.remove_prefix(length);
      continue;
    }
    if (pendingBreak) out.push_back(separator);
    pendingBreak = false;
    out.push_back(utf8.front());
    utf8.remove_prefix(1);
  }
  return out;
}

}  // namespace

std::string OneLineText(std::string_view utf8) { return JoinLines(utf8, ' '); }

std::string OneLineBlacklist(std::string_view utf8) { return JoinLines(utf8, ','); }

}  // namespace velkor::settings
