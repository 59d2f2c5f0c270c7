// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace velkor::testing {

// An output stream that the runner's threads write to while the test reads what has
// arrived so far, or waits for a piece of text to arrive.
class LockedStream : public std::ostream {
 public:
  LockedStream();
  LockedStream(const LockedStream&) = delete;
  LockedStream& operator=(const LockedStream&) = delete;

  // Everything written so far (since the last Clear).
  [[nodiscard]] std::string str() const;
  void Clear();
  // True as soon as the text holds piece at least `times` times; false at the bound.
  [[nodiscard]] bool WaitFor(std::string_view piece, std::chrono::milliseconds bound, std::size_t times = 1) const;

 private:
  class Buffer final : public std::streambuf {
   public:
    [[nodiscard]] std::string Text() const;
    void Clear();
    [[nodiscard]] bool WaitFor(std::string_view piece, std::chrono::milliseconds bound, std::size_t times) const;

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

   private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_grown;
    std::string m_text;
  };

  Buffer m_buffer;
};

}  // namespace velkor::testing
