// SPDX-License-Identifier: MIT
#include "Blacklist.h"

#include "text/SpaceTrim.h"

namespace velkor::grabbing {

std::vector<std::string> BlacklistNames(std::string_view text) {
  std::vector<std::string> names;
  auto add = [&names](std::string_view piece) {
    std::string name = text::TrimSpaces(piece);
    if (!name.empty()) names.push_back(std::move(name));
  };
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ',') {
      add(text.substr(start, i - start));
      start = ++i;
    } else if (c >= 0x80 && i + 1 < text.size()) {
      if (c == 0xA3 && static_cast<unsigned char>(text[i + 1]) == 0xAC) {  // "，"
        add(text.substr(start, i - start));
        start = i + 2;
      }
      i += 2;
    } else {
      ++i;
    }
  }
  // The piece after the last separator is added here. Text without commas gives one trimmed name,
  // and empty text gives none.
  add(text.substr(start));
  return names;
}

}  // namespace velkor::grabbing
