// SPDX-License-Identifier: MIT
#include "notify/NotificationJson.h"

#include <cstdio>

#include "notify/Utf8Text.h"

namespace velkor::notify {

std::string JsonString(std::string_view text) {
  const std::string valid = ValidUtf8(text);
  std::string out;
  out.reserve(valid.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < valid.size(); ++i) {
    const auto byte = static_cast<unsigned char>(valid[i]);
    switch (byte) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\f':
        out += "\\f";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      default:
        break;
    }
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[7];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else if (byte == 0xE2 && i + 2 < valid.size() && static_cast<unsigned char>(valid[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(valid[i + 2]) == 0xA8 || static_cast<unsigned char>(valid[i + 2]) == 0xA9)) {
      // U+2028 and U+2029 are the bytes E2 80 A8 and E2 80 A9. The three bytes become one escape,
      // and i skips the two continuation bytes.
      out += static_cast<unsigned char>(valid[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += static_cast<char>(byte);
    }
  }
  out += '"';
  return out;
}

// Keys are appended in a fixed order: the task's four fields go together, reaction_ms is an
// unquoted number, and text is always last.
std::string ToJson(const Notification& notification) {
  std::string json = "{\"event\":" + JsonString(EventName(notification.kind));
  if (notification.task) {
    json += ",\"order\":" + JsonString(notification.task->orderNumber);
    json += ",\"publisher\":" + JsonString(notification.task->publisher);
    json += ",\"deposit\":" + JsonString(notification.task->deposit);
    json += ",\"published\":" + JsonString(notification.task->publishTime);
  }
  if (notification.reactionMs) json += ",\"reaction_ms\":" + std::to_string(*notification.reactionMs);
  json += ",\"text\":" + JsonString(notification.text) + "}";
  return json;
}

}  // namespace velkor::notify
