// SPDX-License-Identifier: MIT
#include "RequestPath.h"

#include <algorithm>

namespace velkor::platform {

bool IsRequestablePath(std::string_view path) {
  return std::none_of(path.begin(), path.end(), [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Bytes 0x00 to 0x20 and DEL are refused, while bytes from 0x80 on, such as GBK text, pass; an
    // empty path passes too.
    return u <= 0x20 || u == 0x7F;
  });
}

}  // namespace velkor::platform
