// SPDX-License-Identifier: MIT
#include "tools/fake-platform/Answer.h"

#include <httplib.h>

#include "text/Encoding.h"
#include "tools/fake-platform/AsciiText.h"
#include "tools/fake-platform/PlatformPages.h"

namespace velkor::fake {

namespace {

// ContentType falls back to this when no header line sets a Content-Type.
constexpr std::string_view kDefaultContentType = "text/html; charset=gb2312";

// Calls `each(name, value)` for every well-formed header line but the Content-Type.
template <typename F>
void ForEachOtherHeader(const Answer& answer, F each) {
  for (const auto& line : answer.headerLines) {
    const auto colon = line.find(':');
    // A line without a colon is skipped. The name is everything before the first colon, left
    // untrimmed. Content-Type lines are left out because both callers write that header themselves
    // from ContentType.
    if (colon == std::string::npos) continue;
    const std::string_view name = std::string_view(line).substr(0, colon);
    if (EqualsIgnoreCase(name, "Content-Type")) continue;
    each(name, TrimBlanks(std::string_view(line).substr(colon + 1)));
  }
}

}  // namespace

Answer Answer::Throttle() { return Answer{200, pages::Throttle(), {}, {}, false}; }
Answer Answer::Html(std::string_view utf8Page, int status) {
  // The page is given as UTF-8 and the body holds its GBK bytes; a character GBK lacks becomes
  // "?".
  return Answer{status, text::Utf8ToGbk(utf8Page), {}, {}, false};
}
Answer Answer::Empty() {
  Answer a;
  // Only the flag is set; the status, body and headers keep the struct's defaults.
  a.closeWithoutAnswer = true;
  return a;
}
Answer Answer::LoggedIn(bool withLevel) { return Answer{200, pages::LoggedIn("demo", withLevel), {}, {}, false}; }
Answer Answer::WrongName() { return Answer{200, pages::WrongName(), {}, {}, false}; }
Answer Answer::WrongPassword() { return Answer{200, pages::WrongPassword(), {}, {}, false}; }
Answer Answer::Won() { return Answer{200, pages::AcceptWon(), {}, {}, false}; }
Answer Answer::Lost() { return Answer{200, pages::AcceptLost(), {}, {}, false}; }
Answer Answer::Refused() { return Answer{200, pages::AcceptRefused(), {}, {}, false}; }
Answer Answer::Paid() { return Answer{200, pages::Paid(), {}, {}, false}; }

// The first header line named Content-Type in any ASCII case wins, with its value trimmed; later
// ones are ignored.
std::string Answer::ContentType() const {
  for (const auto& line : headerLines) {
    const auto colon = line.find(':');
    if (colon != std::string::npos && EqualsIgnoreCase(std::string_view(line).substr(0, colon), "Content-Type")) {
      return std::string(TrimBlanks(std::string_view(line).substr(colon + 1)));
    }
  }
  return std::string(kDefaultContentType);
}

void ApplyAnswer(const Answer& answer, httplib::Response& res) {
  res.status = answer.status;
  ForEachOtherHeader(answer, [&](std::string_view name, std::string_view value) {
    res.set_header(std::string(name), std::string(value));
  });
  // set_content writes both the body and the Content-Type, so this header is set only once even
  // though headerLines may also name it.
  res.set_content(answer.body, answer.ContentType());
}

// framingLines goes in as given, so each line in it must carry its own CRLF. The final CRLF is the
// blank line that ends the head.
std::string RawHead(const Answer& answer, std::string_view framingLines) {
  std::string head =
      "HTTP/1.1 " + std::to_string(answer.status) + " " + std::string(ReasonPhrase(answer.status)) + "\r\n";
  head += "Content-Type: " + answer.ContentType() + "\r\n";
  ForEachOtherHeader(answer, [&](std::string_view name, std::string_view value) {
    head.append(name).append(": ").append(value).append("\r\n");
  });
  head += framingLines;
  head += "\r\n";
  return head;
}

std::string_view ReasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 307:
      return "Temporary Redirect";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      // A status not listed still gets a phrase, so the status line keeps its three parts.
      return "Status";
  }
}

}  // namespace velkor::fake
