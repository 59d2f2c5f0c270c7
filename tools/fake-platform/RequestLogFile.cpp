// SPDX-License-Identifier: MIT
#include "tools/fake-platform/RequestLogFile.h"

#include <string_view>

namespace velkor::fake {

namespace {

// Escapes each byte from 0x00 to 0x20, and 0x7F, as % plus two uppercase hex digits, so a field
// never holds the separating space or the newline; e.g. a tab (0x09) becomes %09, while bytes
// above 0x7F pass through unchanged.
void AppendField(std::string& line, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) {
      line += '%';
      line += kHex[byte >> 4];
      line += kHex[byte & 0x0F];
    } else {
      line += c;
    }
  }
}

}  // namespace

std::string RequestLogLine(const RecordedRequest& request, std::chrono::steady_clock::time_point start) {
  // Truncated to whole microseconds; e.g. an arrival 1.5 ms after start gives 1500.
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(request.arrival - start).count();
  std::string line = std::to_string(micros) + ' ' + std::to_string(request.connectionId) + ' ';
  AppendField(line, request.method);
  line += ' ';
  AppendField(line, request.target);
  line += '\n';
  return line;
}

RequestLogFile::RequestLogFile(const std::string& path, std::chrono::steady_clock::time_point start)
    : m_file(std::fopen(path.c_str(), "wb")), m_start(start) {}

RequestLogFile::~RequestLogFile() {
  if (m_file != nullptr) std::fclose(m_file);
}

// The line is formatted before the lock is taken, so concurrent writers only contend for the write
// itself; when the file could not be opened, each request is dropped silently.
void RequestLogFile::Write(const RecordedRequest& request) {
  const std::string line = RequestLogLine(request, m_start);
  std::lock_guard lock(m_mutex);
  if (m_file == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), m_file);
  std::fflush(m_file);
}

}  // namespace velkor::fake
