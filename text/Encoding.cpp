// SPDX-License-Identifier: MIT
#include "Encoding.h"

#include "text/GbkCodec.h"
#include "text/Utf8Sequence.h"

namespace velkor::text {
namespace {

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
  if (!GbkCodecReady()) return out;
  while (!utf8.empty()) {
    const CodecRun run = RunUtf8ToGbk(utf8, out);
    utf8.remove_prefix(run.used);
    if (utf8.empty()) break;
    if (run.stop == CodecStop::CutShort) {  // a character cut short at the end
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
  if (!GbkCodecReady()) return out;
  while (!gbk.empty()) {
    const CodecRun run = RunGbkToUtf8(gbk, out);
    gbk.remove_prefix(run.used);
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
  if (!GbkCodecReady()) return std::nullopt;
  std::string out;
  out.reserve(utf8.size());
  const CodecRun run = RunUtf8ToGbk(utf8, out);
  if (run.used != utf8.size() || run.stop != CodecStop::End) return std::nullopt;
  // GBK gives the euro sign the single byte 0x80, which the program's GBK texts would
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
