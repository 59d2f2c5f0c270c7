// SPDX-License-Identifier: MIT
#include <windows.h>

#include "GbkCodec.h"
#include "Utf8Sequence.h"

namespace velkor::text {
namespace {

constexpr UINT kGbkCodePage = 936;

// Code page 936 maps its user-defined pairs (AAA1-AFFE, F8A1-FEFE, A140-A7A0 and the
// byte 0xFF) to the Private Use Area, which glibc's GBK refuses both ways.
bool IsPrivateUse(char32_t c) { return c >= 0xE000 && c <= 0xF8FF; }

// glibc drops the tag characters from any conversion; code page 936 lacks them.
bool IsTagCharacter(char32_t c) { return c >= 0xE0000 && c <= 0xE007F; }

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// glibc's rule for a sequence the end of the input cut short: a lead byte C2..FD (the
// old five- and six-byte forms included) followed by fewer continuation bytes than it
// announces, whatever they are.
bool IsCutShort(std::string_view rest) {
  const auto lead = static_cast<unsigned char>(rest[0]);
  if (lead < 0xC2 || lead > 0xFD) return false;
  const std::size_t announced = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : lead < 0xFC ? 5 : 6;
  if (rest.size() >= announced) return false;
  for (std::size_t i = 1; i < rest.size(); ++i) {
    if (!IsContinuation(static_cast<unsigned char>(rest[i]))) return false;
  }
  return true;
}

// The GBK bytes of one character, appended; false when code page 936 has none (no best
// fit: "?" for a character it lacks would pass for a real question mark).
bool EncodeCharacter(char32_t c, std::string& gbk) {
  wchar_t units[2];
  int count = 1;
  if (c >= 0x10000) {
    units[0] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
    units[1] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    count = 2;
  } else {
    units[0] = static_cast<wchar_t>(c);
  }
  char bytes[8];
  BOOL usedDefault = FALSE;
  const int written =
      WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, units, count, bytes, sizeof bytes, nullptr, &usedDefault);
  if (written <= 0 || usedDefault) return false;
  gbk.append(bytes, static_cast<std::size_t>(written));
  return true;
}

// The code point of one GBK character (one byte, or a lead byte and its trail byte);
// nothing when code page 936 does not decode it.
bool DecodeCharacter(std::string_view bytes, char32_t& c) {
  wchar_t units[2];
  const int count =
      MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), units, 2);
  if (count != 1) return false;
  c = units[0];
  return true;
}

}  // namespace

bool GbkCodecReady() { return IsValidCodePage(kGbkCodePage) != FALSE; }

CodecRun RunUtf8ToGbk(std::string_view utf8, std::string& gbk) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto first = static_cast<unsigned char>(utf8[i]);
    if (first < 0x80) {
      gbk.push_back(static_cast<char>(first));
      ++i;
      continue;
    }
    const std::string_view rest = utf8.substr(i);
    const std::size_t length = Utf8SequenceLength(rest);
    if (length == 0) return {i, IsCutShort(rest) ? CodecStop::CutShort : CodecStop::Unconvertible};
    const char32_t c = DecodeUtf8Sequence(rest, length);
    if (!IsTagCharacter(c) && (IsPrivateUse(c) || !EncodeCharacter(c, gbk))) return {i, CodecStop::Unconvertible};
    i += length;
  }
  return {i, CodecStop::End};
}

CodecRun RunGbkToUtf8(std::string_view gbk, std::string& utf8) {
  std::size_t i = 0;
  while (i < gbk.size()) {
    const auto first = static_cast<unsigned char>(gbk[i]);
    if (first < 0x80) {
      utf8.push_back(static_cast<char>(first));
      ++i;
      continue;
    }
    // 0x80 and 0xFF stand alone; 0x81..0xFE lead a pair.
    const bool lead = first >= 0x81 && first <= 0xFE;
    if (lead && i + 1 >= gbk.size()) return {i, CodecStop::CutShort};
    char32_t c = 0;
    if (!DecodeCharacter(gbk.substr(i, lead ? 2 : 1), c) || IsPrivateUse(c)) return {i, CodecStop::Unconvertible};
    AppendUtf8(utf8, c);
    i += lead ? 2 : 1;
  }
  return {i, CodecStop::End};
}

}  // namespace velkor::text
