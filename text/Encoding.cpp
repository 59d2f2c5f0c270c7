// SPDX-License-Identifier: MIT
#include "Encoding.h"

#include <iconv.h>

#include <cerrno>

namespace velkor::text {
namespace {

// Length of the well-formed UTF-8 sequence at s, 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const auto cont = [&](std::size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
  if (s.empty()) return 0;
  const unsigned char c = b(0);
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (c == 0xE0 && b(1) < 0xA0) return 0;  // overlong
    if (c == 0xED && b(1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (c == 0xF0 && b(1) < 0x90) return 0;
    if (c == 0xF4 && b(1) >= 0x90) return 0;
    return 4;
  }
  return 0;
}

// One converter per thread and direction: iconv descriptors carry state and are not
// safe to share between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Converter() {
    if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  // Converts as much as it can; returns the number of input bytes consumed and sets
  // errorCode to the errno of the stop (0 at the end of the input).
  std::size_t Run(std::string_view in, std::string& out, int& errorCode) {
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    errorCode = 0;
    char buffer[4096];
    while (srcLeft > 0) {
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      const std::size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      if (r == static_cast<std::size_t>(-1)) {
        if (errno == E2BIG) continue;
        errorCode = errno;
        break;
      }
    }
    return in.size() - srcLeft;
  }

 private:
  iconv_t m_cd;
};

Converter& Utf8ToGbkConverter() {
  thread_local Converter c("GBK", "UTF-8");
  return c;
}

Converter& GbkToUtf8Converter() {
  thread_local Converter c("UTF-8", "GBK");
  return c;
}

// Every byte of 0x80 and above is a lead byte 0x81..0xFE followed by a trail byte.
bool AllDoubleByteCharactersWhole(std::string_view gbk) {
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    const auto lead = static_cast<unsigned char>(gbk[i]);
    if (lead < 0x80) continue;
    if (lead == 0x80 || lead == 0xFF || i + 1 >= gbk.size()) return false;
    const auto trail = static_cast<unsigned char>(gbk[++i]);
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
  }
  return true;
}

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  Converter& c = Utf8ToGbkConverter();
  if (!c.ok()) return out;
  while (!utf8.empty()) {
    int error = 0;
    const std::size_t used = c.Run(utf8, out, error);
    utf8.remove_prefix(used);
    if (utf8.empty()) break;
    if (error == EINVAL) {  // a character cut short at the end
      out.push_back('?');
      break;
    }
    // Stopped at a character GBK cannot hold or at bytes that are not UTF-8: one "?"
    // for the whole character, or for each stray byte.
    const std::size_t len = Utf8SequenceLength(utf8);
    out.push_back('?');
    utf8.remove_prefix(len == 0 ? 1 : len);
  }
  return out;
}

std::string GbkToUtf8(std::string_view gbk) {
  std::string out;
  out.reserve(gbk.size() * 3 / 2);
  Converter& c = GbkToUtf8Converter();
  if (!c.ok()) return out;
  while (!gbk.empty()) {
    int error = 0;
    const std::size_t used = c.Run(gbk, out, error);
    gbk.remove_prefix(used);
    if (gbk.empty()) break;
    out.append("\xEF\xBF\xBD");  // U+FFFD for a byte pair that is not GBK
    const unsigned char lead = static_cast<unsigned char>(gbk[0]);
    const bool pair = lead >= 0x81 && lead <= 0xFE && gbk.size() >= 2 && static_cast<unsigned char>(gbk[1]) >= 0x40 &&
                      static_cast<unsigned char>(gbk[1]) != 0x7F && static_cast<unsigned char>(gbk[1]) != 0xFF;
    gbk.remove_prefix(pair ? 2 : 1);
  }
  return out;
}

std::optional<std::string> TryUtf8ToGbk(std::string_view utf8) {
  Converter& c = Utf8ToGbkConverter();
  if (!c.ok()) return std::nullopt;
  std::string out;
  out.reserve(utf8.size());
  int error = 0;
  if (c.Run(utf8, out, error) != utf8.size() || error != 0) return std::nullopt;
  // iconv gives the euro sign the single byte 0x80, which the program's GBK texts would
  // take for the first byte of a double-byte character; it counts as missing, as would a
  // character that came back as another.
  if (!AllDoubleByteCharactersWhole(out) || GbkToUtf8(out) != utf8) return std::nullopt;
  return out;
}

std::optional<std::string> FirstCharacterWithoutGbk(std::string_view utf8) {
  if (TryUtf8ToGbk(utf8)) return std::nullopt;
  while (!utf8.empty()) {
    const std::size_t length = Utf8SequenceLength(utf8);
    if (length == 0) return std::string("\xEF\xBF\xBD");
    const std::string_view character = utf8.substr(0, length);
    if (!TryUtf8ToGbk(character)) return std::string(character);
    utf8.remove_prefix(length);
  }
  return std::nullopt;  // every character fits alone (the converter itself failed)
}

}  // namespace velkor::text
