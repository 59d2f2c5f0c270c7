// SPDX-License-Identifier: MIT
#include "notify/Utf8Text.h"

#include <glib.h>

namespace velkor::notify {

std::string ValidUtf8(std::string_view text) {
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string result(valid);
  g_free(valid);
  return result;
}

}  // namespace velkor::notify
