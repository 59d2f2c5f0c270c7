// SPDX-License-Identifier: MIT
#include <iconv.h>

#include <cerrno>

#include "GbkCodec.h"

namespace velkor::text {
namespace {

// One converter per thread and direction: iconv descriptors carry state and are not
// safe to share between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Converter() {
    // iconv_open reports failure as (iconv_t)-1, so only a descriptor that really opened is
    // closed.
    if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  CodecRun Run(std::string_view in, std::string& out) {
    CodecRun run;
    if (!ok()) {
      // Without a descriptor nothing converts. An empty input still counts as wholly converted;
      // any other input stops at its first byte with used left at 0.
      run.stop = in.empty() ? CodecStop::End : CodecStop::Unconvertible;
      return run;
    }
    // Calling iconv with null pointers resets the descriptor's shift state, so nothing left over
    // from an earlier call on this thread's converter carries into this input.
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[4096];
    while (srcLeft > 0) {
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      const std::size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
      // The bytes written so far are appended before the error check, because iconv keeps what it
      // converted even when it stops with an error.
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      if (r == static_cast<std::size_t>(-1)) {
        // E2BIG only means the 4096-byte buffer filled up; the loop empties it and carries on from
        // where src now points.
        if (errno == E2BIG) continue;
        // EINVAL is an incomplete sequence at the end of the input; any other error counts as
        // Unconvertible. src is left at the first byte not converted, so used counts only the
        // bytes before the stop.
        run.stop = errno == EINVAL ? CodecStop::CutShort : CodecStop::Unconvertible;
        break;
      }
    }
    run.used = in.size() - srcLeft;
    return run;
  }

 private:
  iconv_t m_cd;
};

Converter& Utf8ToGbkConverter() {
  // thread_local gives each thread its own descriptor, opened on first use in that thread and
  // closed when the thread ends.
  thread_local Converter c("GBK", "UTF-8");
  return c;
}

Converter& GbkToUtf8Converter() {
  thread_local Converter c("UTF-8", "GBK");
  return c;
}

}  // namespace

// Both directions must open. Asking also creates this thread's two converters if they do not exist
// yet.
bool GbkCodecReady() { return Utf8ToGbkConverter().ok() && GbkToUtf8Converter().ok(); }

CodecRun RunUtf8ToGbk(std::string_view utf8, std::string& gbk) { return Utf8ToGbkConverter().Run(utf8, gbk); }

CodecRun RunGbkToUtf8(std::string_view gbk, std::string& utf8) { return GbkToUtf8Converter().Run(gbk, utf8); }

}  // namespace velkor::text
