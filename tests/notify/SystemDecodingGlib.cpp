// SPDX-License-Identifier: MIT
#include <glib.h>

#include "SystemDecoding.h"

namespace velkor::notify {

// The decoded buffer is newly allocated by GLib: it is copied into the string, then freed with
// g_free.
std::string Base64Decoded(const std::string& text) {
  gsize length = 0;
  guchar* bytes = g_base64_decode(text.c_str(), &length);
  std::string result(reinterpret_cast<const char*>(bytes), length);
  g_free(bytes);
  return result;
}

// The explicit size makes the whole string be checked, including any embedded NUL bytes.
bool IsValidUtf8(const std::string& text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) != FALSE;
}

}  // namespace velkor::notify
