// SPDX-License-Identifier: MIT
#include "http/RequestHeaders.h"

#include <algorithm>

namespace velkor::http {
namespace {

// Only ASCII A to Z are folded, so other bytes, including multibyte text, must match exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// The needle may match anywhere in the text, not just at a line start; the trailing space in
// "Accept: " means a line written as "Accept:x" does not count as present.
bool ContainsNoCase(std::string_view text, std::string_view needle) {
  return std::search(text.begin(), text.end(), needle.begin(), needle.end(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         }) != text.end();
}

}  // namespace

MethodKind ClassifyMethod(std::string_view method) {
  // An empty method counts as GET, so callers can leave it out.
  if (method.empty() || EqualsNoCase(method, "GET")) return MethodKind::Get;
  if (EqualsNoCase(method, "POST")) return MethodKind::Post;
  return MethodKind::Unsupported;
}

std::string BuildHeaderText(std::string_view extraHeaders, std::string_view url, bool postWithBody,
                            std::size_t bodySize) {
  std::string text(extraHeaders);
  // Each test runs on the text built so far, but an appended default never holds another's needle,
  // so the result is the same as testing extraHeaders alone.
  if (!ContainsNoCase(text, "Accept: ")) {
    text += "Accept: ";
    text += kBrowserAccept;
    text += "\r\n";
  }
  if (!ContainsNoCase(text, "Referer: ")) {
    text += "Referer: ";
    text += url;
    text += "\r\n";
  }
  if (!ContainsNoCase(text, "Accept-Language: ")) text += "Accept-Language: zh-cn\r\n";
  if (postWithBody) {
    if (!ContainsNoCase(text, "Content-Type: ")) text += "Content-Type: application/x-www-form-urlencoded\r\n";
    // Appended whether or not the text already holds one, as the original does.
    text += "Content-Length: " + std::to_string(bodySize) + "\r\n";
  }
  return text;
}

// Example: "A: 1\r\n\r\nB: 2" gives ["A: 1", "B: 2"]; blank lines are dropped, and only one
// trailing CR is stripped from each line.
std::vector<std::string> SplitHeaderLines(std::string_view headerText) {
  std::vector<std::string> lines;
  while (!headerText.empty()) {
    const auto end = headerText.find('\n');
    std::string_view line = headerText.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.emplace_back(line);
    // A last line without LF is still kept, because the line is pushed before this break.
    if (end == std::string_view::npos) break;
    headerText.remove_prefix(end + 1);
  }
  return lines;
}

bool HasHeaderNamed(const std::vector<std::string>& lines, std::string_view name) {
  return std::any_of(lines.begin(), lines.end(), [name](const std::string& line) {
    // The size check keeps line[name.size()] in range; with name "Cookie", "cookie;" matches but
    // "Cookies: x" does not, since its seventh character is 's'.
    return line.size() > name.size() && EqualsNoCase(std::string_view(line).substr(0, name.size()), name) &&
           (line[name.size()] == ':' || line[name.size()] == ';');
  });
}

}  // namespace velkor::http
