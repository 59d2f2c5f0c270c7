// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "tools/fake-platform/RecordedRequest.h"

// The requests of a running velkor-fake-platform, as a file that a program outside it
// (the desktop end-to-end test) can read while it runs. One line per request, written
// and flushed before the request is answered, so that a client holding an answer finds
// its request in the file:
//
//   ARRIVAL CONNECTION METHOD TARGET LF
//
// ARRIVAL: microseconds from the log's start to the request's first byte (steady clock);
// CONNECTION: the id of the TCP connection that carried it, from 1; METHOD and TARGET as
// sent, raw bytes, except that bytes up to 0x20 and 0x7F are written as %XX so that a
// line always has four fields. Lines of requests that arrive together on different
// connections may stand in either order; ARRIVAL orders them.
namespace velkor::fake {

[[nodiscard]] std::string RequestLogLine(const RecordedRequest& request, std::chrono::steady_clock::time_point start);

class RequestLogFile {
 public:
  // Creates or empties the file; ok() says whether that worked.
  RequestLogFile(const std::string& path, std::chrono::steady_clock::time_point start);
  ~RequestLogFile();
  RequestLogFile(const RequestLogFile&) = delete;
  RequestLogFile& operator=(const RequestLogFile&) = delete;

  [[nodiscard]] bool ok() const { return m_file != nullptr; }
  // Appends the request's line and flushes; callable from any thread.
  void Write(const RecordedRequest& request);

 private:
  std::mutex m_mutex;
  std::FILE* m_file = nullptr;
  std::chrono::steady_clock::time_point m_start;
};

}  // namespace velkor::fake
