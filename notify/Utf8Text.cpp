// SPDX-License-Identifier: MIT
#include "notify/Utf8Text.h"

#include "text/Utf8Sequence.h"

namespace velkor::notify {

std::string ValidUtf8(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  while (!text.empty()) {
    // A NUL counts as length 0, so it gets the same replacement as a byte that starts no valid
    // sequence.
    const std::size_t length = text.front() == '\0' ? 0 : text::Utf8SequenceLength(text);
    if (length == 0) {
      valid += "\xEF\xBF\xBD";
      // Only one byte is dropped, so the next byte is tried as the start of a new sequence.
      text.remove_prefix(1);
      continue;
    }
    valid.append(text.substr(0, length));
    text.remove_prefix(length);
  }
  return valid;
}

}  // namespace velkor::notify
