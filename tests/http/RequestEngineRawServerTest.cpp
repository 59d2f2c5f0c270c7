// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <mutex>
#include <string>

#include "http/RequestEngine.h"
#include "http/RequestHeaders.h"
#include "support/ProcessVariable.h"
#include "support/RawServer.h"

// On a bare TCP server: the request bytes that no HTTP server library would let through
// untouched (odd targets, long bodies), and how the engine survives servers that
// misbehave below the HTTP level: every call returns, within its time-out, empty where
// it failed.
namespace velkor::http {
namespace {

using namespace std::chrono_literals;
using velkor::testing::RawServer;
using Clock = std::chrono::steady_clock;

// Sets only the time-out, which bounds how long each misbehaving server below may hold a call.
RequestOptions ShortOptions(std::chrono::milliseconds timeout) {
  RequestOptions options;
  options.timeout = timeout;
  return options;
}

// A server that keeps the last request it got (head and body) and answers "ok".
class RecordingRawServer {
 public:
  // The head is cut after the CRLF of its last header line (find + 2). Each header line thus ends
  // in "\r\n", which the Referer check below needs.
  RecordingRawServer()
      : m_server([this](RawServer::Socket fd, const std::string& received, const std::atomic<bool>& stopping) {
          const std::string head = received.substr(0, received.find("\r\n\r\n") + 2);
          std::size_t length = 0;
          if (const auto at = head.find("\r\nContent-Length: "); at != std::string::npos) {
            // 18 is the length of "\r\nContent-Length: ", and stoul stops at the CR that follows
            // the digits. The match is case-sensitive; a head without it leaves length at 0, and
            // no body is read.
            length = std::stoul(head.substr(at + 18));
          }
          // ReadBody gets the bytes that came with the head, the declared length and the stop
          // flag, so the whole body is stored and not just the first read.
          std::string body = RawServer::ReadBody(fd, received, length, stopping);
          {
            // The handler runs on the server's thread while the test reads head() and body(), so
            // both writes and reads take m_mutex.
            std::lock_guard guard(m_mutex);
            m_head = head;
            m_body = std::move(body);
          }
          RawServer::SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
        }) {}

  std::string baseUrl() const { return m_server.baseUrl(); }
  std::string head() const {
    std::lock_guard guard(m_mutex);
    return m_head;
  }
  std::string body() const {
    std::lock_guard guard(m_mutex);
    return m_body;
  }

 private:
  mutable std::mutex m_mutex;
  std::string m_head;
  std::string m_body;
  RawServer m_server;  // last: stops before the members its behaviour uses go
};

// Each target must reach the request line byte for byte. The Referer must equal the full URL just
// sent, so the engine sets it from the request's own URL.
TEST(RequestEngineRawWire, RequestLineCarriesTheUrlExactlyAsGiven) {
  RecordingRawServer server;
  RequestEngine engine(ShortOptions(2000ms));
  // "?" in odd places (a real platform path), dot segments, an escape and raw GBK bytes
  // (张 = D5 C5): none of it normalised or escaped.
  for (const std::string& target : {std::string("/platform/k_renwu.asp?chuli=myrenwu&lei=?"),
                                   std::string("/platform/../platform/./k.asp?a=?&b=?&n=\xD5\xC5%41"),
                                   std::string("/platform/\xD5\xC5.asp")}) {
    const std::string url = server.baseUrl() + target;
    EXPECT_EQ(engine.Send(url).body, "ok") << target;
    const std::string head = server.head();
    EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET " + target + " HTTP/1.1");
    EXPECT_NE(head.find("\r\nReferer: " + url + "\r\n"), std::string::npos) << head;
  }
}

// All six spellings of the proxy variables point at a live server. connections() == 0 then proves
// the engine never tried it and went straight to the platform. The variables are cleared right
// after the call, before any check.
TEST(RequestEngineRawWire, ProxyNamedInTheEnvironmentIsNotUsed) {
  RecordingRawServer platform;
  RawServer proxy([](RawServer::Socket fd, const std::string&, const std::atomic<bool>&) {
    RawServer::SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nproxy");
  });
  const char* names[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
  for (const char* name : names) velkor::testing::SetProcessVariable(name, proxy.baseUrl().c_str());
  RequestEngine engine(ShortOptions(2000ms));
  const std::string answer = engine.Send(platform.baseUrl() + "/platform/a.asp").body;
  for (const char* name : names) velkor::testing::SetProcessVariable(name, nullptr);
  EXPECT_EQ(answer, "ok");
  EXPECT_EQ(proxy.connections(), 0);
}

// Unlike "?" or GBK bytes above, a space is escaped. A raw space would split the request line into
// extra tokens; "a b" becomes "a%20b".
TEST(RequestEngineRawWire, SpaceInTheUrlIsEscapedSoTheRequestLineHolds) {
  RecordingRawServer server;
  RequestEngine engine(ShortOptions(2000ms));
  EXPECT_EQ(engine.Send(server.baseUrl() + "/platform/a b.asp?q=c d").body, "ok");
  const std::string head = server.head();
  EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET /platform/a%20b.asp?q=c%20d HTTP/1.1");
}

// A 2 MiB body must go in one piece: no Expect header, no chunked encoding, a Content-Length of
// exactly 2097152, and the stored body equal byte for byte.
TEST(RequestEngineRawWire, LongPostBodyGoesWithoutExpectOrChunking) {
  RecordingRawServer server;
  RequestEngine engine(ShortOptions(5000ms));
  const std::string body(2 * 1024 * 1024, 'x');  // past libcurl's 1 MiB "Expect: 100-continue" threshold
  EXPECT_EQ(engine.Send(server.baseUrl() + "/platform/a.asp", "POST", "", body).body, "ok");
  const std::string head = server.head();
  EXPECT_EQ(head.find("Expect"), std::string::npos) << head;
  EXPECT_EQ(head.find("Transfer-Encoding"), std::string::npos) << head;
  EXPECT_NE(head.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos) << head;
  EXPECT_EQ(server.body(), body);
}

// Adds the blank line that ends a head: "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n" gains a final
// "\r\n".
std::string Head(std::string_view statusAndHeaders) { return std::string(statusAndHeaders) + "\r\n"; }

// The answer does not start with a status line. The call must fail at once, well under its 2000 ms
// time-out, rather than wait it out.
TEST(RequestEngineBadServer, GarbageAnswerGivesEmpty) {
  RawServer server([](RawServer::Socket fd, const std::string&, const std::atomic<bool>&) {
    RawServer::SendAll(fd, "\x16\x03\x01 this is no HTTP at all\r\n\r\n\xFF\xFE");
  });
  ASSERT_TRUE(server.listening());
  RequestEngine engine(ShortOptions(2000ms));
  const auto start = Clock::now();
  EXPECT_EQ(engine.Send(server.baseUrl() + "/platform/x.asp").body, "");
  EXPECT_LT(Clock::now() - start, 1500ms);
}

// The server accepts and never answers. With a 250 ms time-out the call must last at least 230 ms
// (20 ms slack for clock steps) and end well before 1500 ms.
TEST(RequestEngineBadServer, StalledServerGivesEmptyWithinTheTimeOut) {
  RawServer server([](RawServer::Socket, const std::string&, const std::atomic<bool>& stopping) {
    RawServer::WaitUnlessStopping(stopping, 10s);
  });
  ASSERT_TRUE(server.listening());
  RequestEngine engine(ShortOptions(250ms));
  const auto start = Clock::now();
  EXPECT_EQ(engine.Send(server.baseUrl() + "/platform/x.asp").body, "");
  const auto took = Clock::now() - start;
  EXPECT_GE(took, 230ms);
  EXPECT_LT(took, 1500ms);
}

// The head promises 100 bytes, 9 arrive and the connection stays open. The time-out ends the call,
// and the part already received is dropped, not returned.
TEST(RequestEngineBadServer, ServerStallingInTheMiddleOfTheBodyGivesEmptyAtTheTimeOut) {
  RawServer server([](RawServer::Socket fd, const std::string&, const std::atomic<bool>& stopping) {
    RawServer::SendAll(fd, Head("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n") + "only part");
    RawServer::WaitUnlessStopping(stopping, 10s);
  });
  RequestEngine engine(ShortOptions(250ms));
  const auto start = Clock::now();
  EXPECT_EQ(engine.Send(server.baseUrl() + "/platform/x.asp").body, "");
  EXPECT_LT(Clock::now() - start, 1500ms);
}

// A reset before any answer must fail fast, not wait for the 2000 ms time-out.
TEST(RequestEngineBadServer, ResetBeforeAnyAnswerGivesEmpty) {
  RawServer server([](RawServer::Socket fd, const std::string&, const std::atomic<bool>&) { RawServer::Reset(fd); });
  RequestEngine engine(ShortOptions(2000ms));
  const auto start = Clock::now();
  EXPECT_EQ(engine.Send(server.baseUrl() + "/platform/x.asp").body, "");
  EXPECT_LT(Clock::now() - start, 1500ms);
}

// Unlike the stall above, the handler returns right after sending 9 of the 100 promised bytes.
// Those 9 bytes come back as the body.
TEST(RequestEngineBadServer, ReadFailureEndsTheBodyAtTheBytesReadSoFar) {
  // A read failure ends the body; it is not a failed call.
  RawServer server([](RawServer::Socket fd, const std::string&, const std::atomic<bool>&) {
    RawServer::SendAll(fd, Head("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n") + "only part");
  });
  RequestEngine engine(ShortOptions(2000ms));
  EXPECT_EQ(engine.Send(server.baseUrl() + "/platform/x.asp").body, "only part");
}

TEST(RequestEngineBadServer, NobodyAnsweringTheAddressGivesEmpty) {
  int port = 0;
  {
    RawServer gone([](RawServer::Socket, const std::string&, const std::atomic<bool>&) {});
    port = std::stoi(gone.baseUrl().substr(gone.baseUrl().rfind(':') + 1));
  }
  RequestEngine engine(ShortOptions(2000ms));
  EXPECT_EQ(engine.Send("http://127.0.0.1:" + std::to_string(port) + "/platform/x.asp").body, "");
  EXPECT_EQ(engine.Send("not a url at all").body, "");
  EXPECT_EQ(engine.Send("").body, "");
  EXPECT_EQ(engine.Send("ftp://127.0.0.1/x").body, "");
}

// With no length and Connection: close, the body would end only when the server closes, after up
// to 4096 × 64 KiB = 256 MiB. The 1 MiB cap must end the call with empty, well before the 5000 ms
// time-out.
TEST(RequestEngineBadServer, EndlessBodyWithoutLengthStopsAtTheCap) {
  RawServer server([](RawServer::Socket fd, const std::string&, const std::atomic<bool>& stopping) {
    RawServer::SendAll(fd, Head("HTTP/1.1 200 OK\r\nConnection: close\r\n"));
    const std::string chunk(64 * 1024, 'z');
    for (int i = 0; i < 4096 && !stopping.load(); ++i) RawServer::SendAll(fd, chunk);  // at most 256 MiB
  });
  RequestOptions options = ShortOptions(5000ms);
  options.maxBodyBytes = 1024 * 1024;
  RequestEngine engine(options);
  const auto start = Clock::now();
  EXPECT_EQ(engine.Send(server.baseUrl() + "/platform/x.asp").body, "");
  EXPECT_LT(Clock::now() - start, 3000ms);
}

// 4000 lines of about 1012 bytes make a header block near 4 MB. The call must fail with empty,
// inside its time-out.
TEST(RequestEngineBadServer, HugeHeaderBlockGivesEmptyWithoutHarm) {
  RawServer server([](RawServer::Socket fd, const std::string&, const std::atomic<bool>& stopping) {
    RawServer::SendAll(fd, "HTTP/1.1 200 OK\r\n");
    const std::string line = "X-Filler: " + std::string(1000, 'f') + "\r\n";
    for (int i = 0; i < 4000 && !stopping.load(); ++i) RawServer::SendAll(fd, line);  // about 4 MB
    RawServer::SendAll(fd, "Content-Length: 2\r\n\r\nok");
  });
  RequestEngine engine(ShortOptions(3000ms));
  const auto start = Clock::now();
  EXPECT_EQ(engine.Send(server.baseUrl() + "/platform/x.asp").body, "");
  EXPECT_LT(Clock::now() - start, 3000ms);
}

// A single 512 KiB header line must also fail, even though the block holds only three lines.
TEST(RequestEngineBadServer, SingleEnormousHeaderLineGivesEmpty) {
  RawServer server([](RawServer::Socket fd, const std::string&, const std::atomic<bool>&) {
    RawServer::SendAll(fd, "HTTP/1.1 200 OK\r\nX-Long: " + std::string(512 * 1024, 'l') +
                               "\r\nContent-Length: 2\r\n\r\nok");
  });
  RequestEngine engine(ShortOptions(3000ms));
  EXPECT_EQ(engine.Send(server.baseUrl() + "/platform/x.asp").body, "");
}

// served counts connections across the server's threads; only the first gets the storm. lastHead
// keeps the second request's head, so the cookies it carries can be checked.
TEST(RequestEngineBadServer, SetCookieStormIsSurvivedAndBounded) {
  std::atomic<int> served{0};
  std::string lastHead;
  std::mutex headMutex;
  RawServer server([&](RawServer::Socket fd, const std::string& head, const std::atomic<bool>&) {
    {
      std::lock_guard guard(headMutex);
      lastHead = head;
    }
    if (served++ == 0) {
      std::string answer = "HTTP/1.1 200 OK\r\n";
      // About 100 KB: under the HTTP layer's limit for a header block (the test above
      // shows a larger block failing), so the cookie engine has to cope with it.
      for (int i = 0; i < 2000; ++i) {
        // Each line is about 50 bytes ("Set-Cookie: stormN=", 20 'v', "; path=/\r\n"), so 2000
        // lines make the 100 KB block.
        answer += "Set-Cookie: storm" + std::to_string(i) + "=" + std::string(20, 'v') + "; path=/\r\n";
      }
      RawServer::SendAll(fd, answer + "Content-Length: 5\r\nConnection: close\r\n\r\nstorm");
    } else {
      RawServer::SendAll(fd, Head("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n") + "calm");
    }
  });
  RequestEngine engine(ShortOptions(3000ms));
  EXPECT_EQ(engine.Send(server.baseUrl() + "/platform/a.asp").body, "storm");
  EXPECT_EQ(engine.Send(server.baseUrl() + "/platform/b.asp").body, "calm");
  std::lock_guard guard(headMutex);
  // The HTTP layer keeps a bounded number of the storm's cookies and sends a bounded line.
  EXPECT_NE(lastHead.find("Cookie: storm"), std::string::npos);
  EXPECT_LT(lastHead.size(), 16u * 1024u);
  engine.ResetCookieSession();
}

TEST(RequestEngineBadServer, RedirectToAnotherSchemeIsRefused) {
  RawServer server([](RawServer::Socket fd, const std::string&, const std::atomic<bool>&) {
    RawServer::SendAll(fd, Head("HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n"));
  });
  RequestEngine engine(ShortOptions(2000ms));
  EXPECT_EQ(engine.Send(server.baseUrl() + "/platform/x.asp").body, "");
}

}  // namespace
}  // namespace velkor::http
