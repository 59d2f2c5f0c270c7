// SPDX-License-Identifier: MIT
#include "tools/fake-platform/MisbehavingAnswer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "text/Encoding.h"
#include "tools/fake-platform/AsciiText.h"
#include "tools/fake-platform/PlatformPages.h"

namespace velkor::fake {

namespace {

using Kind = MisbehaviourKind;
using namespace std::chrono_literals;

// Oversized sizes count in these units, so megabytes=3 sends 3145728 bytes.
constexpr std::size_t kMegabyte = 1024 * 1024;
constexpr std::chrono::milliseconds kUntilStop = 24h;  // a stall without a hold lasts until the platform stops

// Builds one header line with its CR LF, passed to RawHead as an extra header.
std::string ContentLength(std::size_t length) { return "Content-Length: " + std::to_string(length) + "\r\n"; }

// Gives the chunk-size form: lowercase hex with no prefix, so 300 gives "12c".
std::string Hex(std::size_t n) {
  char text[32];
  std::snprintf(text, sizeof(text), "%zx", n);
  return text;
}

// A front server's page for a status, as nginx writes one.
Answer StatusPage(int status) {
  // The title is the code and its reason phrase, e.g. 503 gives "503 " followed by
  // ReasonPhrase(503). Only 429 and 503 add "Retry-After: 2", which tells a client when to try
  // again.
  const std::string title = std::to_string(status) + " " + std::string(ReasonPhrase(status));
  Answer answer{status,
                "<html>\r\n<head><title>" + title + "</title></head>\r\n<body>\r\n<center><h1>" + title +
                    "</h1></center>\r\n<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n",
                {"Content-Type: text/html"},
                {},
                false};
  if (status == 429 || status == 503) answer.headerLines.push_back("Retry-After: 2");
  return answer;
}

// The page shape is the same for both redirect kinds; only the status differs (302 for
// redirect-elsewhere, 307 for redirect-loop). `location` goes unchanged into the Location header
// and into the link in the body.
Answer Redirect(int status, std::string_view location) {
  const std::string to(location);
  const std::string title = std::to_string(status) + " " + std::string(ReasonPhrase(status));
  return Answer{status,
                "<html>\r\n<head><title>" + title + "</title></head>\r\n<body>\r\n<a href=\"" + to + "\">" + to +
                    "</a>\r\n</body>\r\n</html>\r\n",
                {"Content-Type: text/html", "Location: " + to},
                {},
                false};
}

// The page in UTF-8; a page in UTF-8 already stays as it is.
Answer InUtf8(const Answer& page) {
  // The test is case-insensitive, so a type of "text/html; charset=UTF-8" counts as already
  // converted and the page is returned unchanged.
  const std::string type = page.ContentType();
  std::string lower(type.size(), ' ');
  std::transform(type.begin(), type.end(), lower.begin(), AsciiLower);
  if (lower.find("utf-8") != std::string::npos) return page;
  Answer answer = page;
  answer.body = text::GbkToUtf8(page.body);
  const std::string from = "charset=gb2312";
  // Only the first "charset=gb2312" in the body is rewritten, so that the meta tag agrees with the
  // new bytes.
  if (auto pos = answer.body.find(from); pos != std::string::npos)
    answer.body.replace(pos, from.size(), "charset=utf-8");
  // Drops every Content-Type line before adding the UTF-8 one, so the answer carries exactly one
  // type.
  std::erase_if(answer.headerLines, [](const std::string& line) {
    return EqualsIgnoreCase(std::string_view(line).substr(0, line.find(':')), "Content-Type");
  });
  answer.headerLines.push_back("Content-Type: text/html; charset=utf-8");
  return answer;
}

// The page, then blank lines up to `total` bytes, written a block at a time.
void SendOversized(const Answer& page, std::size_t total, Exchange& exchange) {
  // The head advertises `total` as Content-Length, and exactly `total` bytes follow: the page cut
  // to `total` if it is longer, then padding. Any failed send closes the connection with no
  // further writes.
  if (!exchange.Send(RawHead(page, ContentLength(total)))) return exchange.CloseWithoutAnswer();
  const std::string_view start = std::string_view(page.body).substr(0, total);
  if (!exchange.Send(start)) return exchange.CloseWithoutAnswer();
  // Built once per process from 512 lines of 128 bytes each (126 spaces plus CR LF), exactly 64
  // KiB. The last block may be cut mid-line.
  static const std::string block = [] {
    std::string b;
    while (b.size() < 64 * 1024) b += std::string(126, ' ') + "\r\n";
    return b;
  }();
  for (std::size_t sent = start.size(); sent < total;) {
    const std::size_t n = std::min(block.size(), total - sent);
    if (!exchange.Send(std::string_view(block).substr(0, n))) return exchange.CloseWithoutAnswer();
    sent += n;
  }
}

void Stall(const std::string& bytes, std::chrono::milliseconds hold, Exchange& exchange) {
  // If the send fails, the connection closes at once. Otherwise it is held for `hold`, or for
  // kUntilStop when hold is 0 or less, and then closed with the rest of the answer unsent.
  if (exchange.Send(bytes)) (void)exchange.Wait(hold.count() > 0 ? hold : kUntilStop);
  exchange.CloseWithoutAnswer();
}

}  // namespace

std::optional<Answer> Misanswer(const Misbehaviour& m, const Answer& page, std::string_view location,
                                Exchange& exchange) {
  const std::string& body = page.body;
  // This is the cut point of the mid-body kinds. A 1001-byte body sends 500 bytes before the cut,
  // and lying-length advertises 500.
  const std::size_t half = body.size() / 2;
  switch (m.kind) {
    case Kind::Refused:  // the platform closes its listener; here only the connection goes
    case Kind::Reset:
      exchange.Reset();
      return std::nullopt;
    case Kind::KeepAliveClose:
      exchange.CloseWithoutAnswer();
      return std::nullopt;
    case Kind::CloseMidBody:
      // Content-Length promises the whole body, but only its first half is written before the
      // close.
      exchange.Send(RawHead(page, ContentLength(body.size())) + body.substr(0, half));
      exchange.CloseWithoutAnswer();
      return std::nullopt;
    case Kind::StallAfterHeaders:
      Stall(RawHead(page, ContentLength(body.size())), m.hold, exchange);
      return std::nullopt;
    case Kind::StallMidBody:
      Stall(RawHead(page, ContentLength(body.size())) + body.substr(0, half), m.hold, exchange);
      return std::nullopt;
    case Kind::Status:
      return StatusPage(m.status);
    case Kind::Unrecognised:
      return Answer{200, pages::Maintenance(), {}, {}, false};
    case Kind::Empty:
      return Answer{200, {}, {}, {}, false};
    case Kind::Charset:
      return InUtf8(page);
    case Kind::RedirectElsewhere:
      return Redirect(302, location);
    case Kind::RedirectLoop:
      return Redirect(307, location);
    case Kind::Oversized:
      // A megabytes of 0 is raised to 1, so at least 1 MiB is sent.
      SendOversized(page, std::max<std::size_t>(m.megabytes, 1) * kMegabyte, exchange);
      return std::nullopt;
    case Kind::LyingLength:
      // Kept alive: the bytes beyond the length come before the next answer.
      exchange.Send(RawHead(page, ContentLength(half)) + body);
      return std::nullopt;
    case Kind::BadChunk:
      // The first chunk is well formed. Then "zz" stands where the next chunk size belongs,
      // followed by the remaining bytes and a zero-length last chunk, and the connection is
      // closed.
      exchange.Send(RawHead(page, "Transfer-Encoding: chunked\r\n") + Hex(half) + "\r\n" + body.substr(0, half) +
                    "\r\nzz\r\n" + body.substr(half) + "\r\n0\r\n\r\n");
      exchange.CloseWithoutAnswer();
      return std::nullopt;
    case Kind::HugeHeader:
      // A single header line of 1 MiB comes before a correct Content-Length and the full body. The
      // connection is left open.
      exchange.Send(RawHead(page, "X-Padding: " + std::string(kMegabyte, 'a') + "\r\n" + ContentLength(body.size())) +
                    body);
      return std::nullopt;
  }
  // Reached only for a kind value outside the enumerators listed above.
  return std::nullopt;
}

}  // namespace velkor::fake
