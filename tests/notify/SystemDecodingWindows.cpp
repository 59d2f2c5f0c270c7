// SPDX-License-Identifier: MIT
// windows.h first: wincrypt.h needs its types.
#include <windows.h>

#include <wincrypt.h>

#include "SystemDecoding.h"

namespace velkor::notify {

// The first call passes no buffer and only asks for the needed size. A failure returns a marker
// text instead of bytes. The second call fills the buffer, and resize trims it to the length
// actually written.
std::string Base64Decoded(const std::string& text) {
  DWORD length = 0;
  if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, nullptr, &length,
                            nullptr, nullptr)) {
    return "(not base64)";
  }
  std::string result(length, '\0');
  CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                       reinterpret_cast<BYTE*>(result.data()), &length, nullptr, nullptr);
  result.resize(length);
  return result;
}

// Empty text is tested apart: the conversion reports zero for zero input. MB_ERR_INVALID_CHARS
// makes any invalid sequence return zero.
bool IsValidUtf8(const std::string& text) {
  return text.empty() ||
         MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0) > 0;
}

}  // namespace velkor::notify
