// SPDX-License-Identifier: MIT
#include "LockedStream.h"

namespace velkor::testing {
namespace {

// Counts without overlap: "aa" stands once in "aaa".
std::size_t Occurrences(const std::string& text, std::string_view piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
  return count;
}

}  // namespace

// The base is built with no buffer because m_buffer, a member, is constructed only after the base.
// rdbuf attaches it in the body.
LockedStream::LockedStream() : std::ostream(nullptr) { rdbuf(&m_buffer); }

std::string LockedStream::str() const { return m_buffer.Text(); }

void LockedStream::Clear() { m_buffer.Clear(); }

bool LockedStream::WaitFor(std::string_view piece, std::chrono::milliseconds bound, std::size_t times) const {
  return m_buffer.WaitFor(piece, bound, times);
}

std::string LockedStream::Buffer::Text() const {
  std::lock_guard lock(m_mutex);
  return m_text;
}

void LockedStream::Buffer::Clear() {
  std::lock_guard lock(m_mutex);
  m_text.clear();
}

bool LockedStream::Buffer::WaitFor(std::string_view piece, std::chrono::milliseconds bound, std::size_t times) const {
  std::unique_lock lock(m_mutex);
  // The predicate is rechecked after each notify and on the bound. Text already present returns
  // true without waiting.
  return m_grown.wait_for(lock, bound, [&] { return Occurrences(m_text, piece) >= times; });
}

LockedStream::Buffer::int_type LockedStream::Buffer::overflow(int_type c) {
  // An eof passed to overflow writes nothing; not_eof reports success.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize LockedStream::Buffer::xsputn(const char* s, std::streamsize n) {
  {
    std::lock_guard lock(m_mutex);
    m_text.append(s, static_cast<std::size_t>(n));
  }
  // Notifying after the lock is released lets woken waiters take the mutex without blocking on the
  // writer.
  m_grown.notify_all();
  return n;
}

}  // namespace velkor::testing
