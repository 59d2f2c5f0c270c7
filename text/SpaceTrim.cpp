// SPDX-License-Identifier: MIT
#include "SpaceTrim.h"

namespace velkor::text {

std::string TrimSpaces(std::string_view text) {
  std::size_t begin = text.size();
  std::size_t end = 0;
  bool leading = true;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // A high byte takes the next byte along as one character, except as the text's last byte,
    // where it stands alone.
    const std::size_t width = (c >= 0x80 && i + 1 < text.size()) ? 2 : 1;
    const bool space =
        (width == 1 && c == ' ') || (width == 2 && c == 0xA1 && static_cast<unsigned char>(text[i + 1]) == 0xA1);
    if (!space) {
      // Example: for " \xA1\xA1ab  " begin becomes 3 and end 5, giving "ab".
      if (leading) begin = i;
      leading = false;
      end = i + width;
    }
    i += width;
  }
  // leading still set means the text was empty or held only spaces.
  if (leading) return {};
  return std::string(text.substr(begin, end - begin));
}

}  // namespace velkor::text
