// SPDX-License-Identifier: MIT
#include "StrictGbk.h"

#include <iconv.h>

#include <cerrno>

namespace velkor::cli {
namespace {

// Length of the well-formed UTF-8 sequence at the start of s, 0 when there is none.
std::size_t SequenceLength(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const auto cont = [&](std::size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
  const unsigned char c = b(0);
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2) || (c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) >= 0xA0)) return 0;
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3) || (c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) >= 0x90)) return 0;
    return 4;
  }
  return 0;
}

class Iconv {
 public:
  Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(m_cd);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  [[nodiscard]] bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  // The whole of one character converted, or nothing when iconv refuses any of it.
  [[nodiscard]] std::optional<std::string> Convert(std::string_view in) {
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[16];
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    if (iconv(m_cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) || srcLeft != 0) {
      return std::nullopt;
    }
    if (iconv(m_cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(dst - buffer));
  }

 private:
  iconv_t m_cd;
};

}  // namespace

StrictGbkResult ToGbkStrictly(std::string_view utf8) {
  StrictGbkResult result;
  Iconv toGbk("GBK", "UTF-8");
  Iconv back("UTF-8", "GBK");
  if (!toGbk.ok() || !back.ok()) return result;  // no GBK converter: nothing can be stored faithfully
  std::string gbk;
  gbk.reserve(utf8.size());
  // One character at a time, so that the refusal can name the character.
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t length = SequenceLength(utf8.substr(at));
    if (length == 0) {
      result.invalidUtf8 = true;
      return result;
    }
    const std::string_view character = utf8.substr(at, length);
    std::optional<std::string> converted;
    if (character != std::string_view("\0", 1)) converted = toGbk.Convert(character);
    if (!converted || back.Convert(*converted) != std::optional<std::string>(std::string(character))) {
      result.refusedCharacter = std::string(character);
      return result;
    }
    gbk += *converted;
    at += length;
  }
  result.gbk = std::move(gbk);
  return result;
}

}  // namespace velkor::cli
