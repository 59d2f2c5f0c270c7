// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The system's GBK converter, one implementation per system: glibc's iconv on Linux,
// code page 936 on Windows. Both give the same bytes for every input: glibc's GBK is the
// reference, and the Windows form refuses what glibc refuses (code page 936's
// user-defined pairs) and drops what glibc drops (the tag characters).
namespace velkor::text {

enum class CodecStop {
  End,            // the whole input was converted
  Unconvertible,  // stopped at a character the other side lacks, or at bytes that are not one
  CutShort,       // stopped at a character cut short by the end of the input
};

struct CodecRun {
  std::size_t used = 0;  // input bytes converted before the stop
  CodecStop stop = CodecStop::End;
};

// Whether the converter can work at all.
[[nodiscard]] bool GbkCodecReady();

// Converts from the start of the input until its end or the first character that does
// not convert, appending to out.
CodecRun RunUtf8ToGbk(std::string_view utf8, std::string& gbk);
CodecRun RunGbkToUtf8(std::string_view gbk, std::string& utf8);

}  // namespace velkor::text
