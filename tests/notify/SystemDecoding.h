// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace velkor::notify {

// What the program writes, read back by the system's own decoders (GLib's on Linux,
// CryptStringToBinaryA and MultiByteToWideChar on Windows), not by mirrors of its writers.
[[nodiscard]] std::string Base64Decoded(const std::string& text);
[[nodiscard]] bool IsValidUtf8(const std::string& text);

}  // namespace velkor::notify
