// SPDX-License-Identifier: MIT
// GBK <-> UTF-8 over any bytes: UTF-8 out is always well formed, the GBK the program
// makes survives a trip through UTF-8 unchanged, and ASCII passes both ways untouched.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "text/Encoding.h"

namespace {

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool WellFormedUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      cp = c & 0x1FU;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      cp = c & 0x0FU;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      cp = c & 0x07U;
    } else {
      return false;
    }
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3FU);
    }
    if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += n + 1;
  }
  return true;
}

bool Ascii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velkor::text::GbkToUtf8;
  using velkor::text::Utf8ToGbk;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::string utf8 = GbkToUtf8(bytes);
  VELKOR_FUZZ_CHECK(WellFormedUtf8(utf8), "GBK to UTF-8 gives well-formed UTF-8");

  const std::string gbk = Utf8ToGbk(bytes);
  const std::string back = GbkToUtf8(gbk);
  VELKOR_FUZZ_CHECK(WellFormedUtf8(back), "the GBK the program makes reads as UTF-8");
  VELKOR_FUZZ_CHECK(back.find("\xEF\xBF\xBD") == std::string::npos, "the GBK the program makes is all GBK");
  VELKOR_FUZZ_CHECK(Utf8ToGbk(back) == gbk, "the GBK the program makes survives a trip through UTF-8");

  if (Ascii(bytes)) {
    VELKOR_FUZZ_CHECK(utf8 == bytes && gbk == bytes, "ASCII passes both ways untouched");
  }
  return 0;
}
