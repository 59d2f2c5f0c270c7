// SPDX-License-Identifier: MIT
#include "tools/fake-platform/RecordedRequest.h"

#include "tools/fake-platform/AsciiText.h"

namespace velkor::fake {

namespace {

// Lines without a colon are skipped. A name matches after blanks around it are trimmed and ASCII
// case is ignored, and the first matching line wins.
const std::string* FindHeader(const std::vector<std::string>& lines, std::string_view name) {
  for (const auto& line : lines) {
    const auto colon = line.find(':');
    if (colon != std::string::npos && EqualsIgnoreCase(TrimBlanks(std::string_view(line).substr(0, colon)), name)) {
      return &line;
    }
  }
  return nullptr;
}

}  // namespace

std::string RecordedRequest::Header(std::string_view name) const {
  const std::string* line = FindHeader(headerLines, name);
  if (line == nullptr) return {};
  // The value is everything after the first colon, trimmed, so "Host: a:80" gives "a:80".
  return std::string(TrimBlanks(std::string_view(*line).substr(line->find(':') + 1)));
}

bool RecordedRequest::HasHeader(std::string_view name) const { return FindHeader(headerLines, name) != nullptr; }

// With no '?', find returns npos and substr takes the whole target.
std::string RecordedRequest::Path() const { return target.substr(0, target.find('?')); }

bool ParseRequestHead(std::string_view head, RecordedRequest& out) {
  std::vector<std::string_view> lines;
  // Splitting is on LF, and one trailing CR is dropped from each line, so heads with CRLF or bare
  // LF endings both parse.
  while (!head.empty()) {
    const auto nl = head.find('\n');
    std::string_view line = head.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    head.remove_prefix(nl + 1);
  }
  if (lines.empty()) return false;
  const std::string_view requestLine = lines.front();
  const auto first = requestLine.find(' ');
  // The target lies between the first and the last space. When the line has just one space (no
  // version), it is the rest of the line, so "GET /a?b HTTP/1.1" gives "/a?b" and "GET /a" gives
  // "/a".
  const auto last = requestLine.rfind(' ');
  if (first == std::string_view::npos) return false;
  out.method = std::string(requestLine.substr(0, first));
  out.target = last > first ? std::string(requestLine.substr(first + 1, last - first - 1))
                            : std::string(requestLine.substr(first + 1));
  out.headerLines.clear();
  for (size_t i = 1; i < lines.size(); ++i) {
    // Headers end at the first empty line; anything after it in the head is ignored.
    if (lines[i].empty()) break;
    out.headerLines.emplace_back(lines[i]);
  }
  return true;
}

}  // namespace velkor::fake
