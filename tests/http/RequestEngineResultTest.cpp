// SPDX-License-Identifier: MIT
// What an exchange reports besides its body: the status, why no answer came, and how a
// stop cuts a transfer short (at once, or after the grace of a decisive request).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <ostream>
#include <stop_token>
#include <string>
#include <thread>

#include "http/RequestEngine.h"
#include "http/Url.h"
#include "support/RawServer.h"

namespace velkor::http {
namespace {

using namespace std::chrono_literals;
using velkor::testing::RawServer;
using Clock = std::chrono::steady_clock;

// Builds engine options from a whole-transfer time-out and the grace a decisive request keeps
// after a stop. The grace defaults to 10s, so in tests not about grace a decisive request is not
// cut by it while the test runs.
RequestOptions Options(std::chrono::milliseconds timeout, std::chrono::milliseconds grace = 10s) {
  RequestOptions options;
  options.timeout = timeout;
  options.decisiveGrace = grace;
  return options;
}

// Callers pass the status line and header lines, each ending in CRLF, and this adds the blank line
// that ends the head. A body can follow directly. For example, Head("HTTP/1.1 200
// OK\r\nContent-Length: 3\r\n") + "won" ends in "\r\n\r\n" followed by the three body bytes.
std::string Head(std::string_view statusAndHeaders) { return std::string(statusAndHeaders) + "\r\n"; }

// A server that reads the request head and then says nothing until it stops.
RawServer::Behaviour Silent(std::atomic<int>& heads) {
  // The counter is captured by reference, so it must outlive the server. Each test declares it
  // before the server, so it is destroyed after it. The 60s wait only holds the connection open
  // unanswered; the stopping flag ends it early, so tearing down the server does not take a
  // minute.
  return [&heads](RawServer::Socket, const std::string&, const std::atomic<bool>& stopping) {
    ++heads;
    RawServer::WaitUnlessStopping(stopping, 60s);
  };
}

// Polls once a millisecond until the counter reaches the value. It returns false after 5s, so a
// request that never arrives fails a test instead of hanging it.
bool WaitFor(const std::atomic<int>& counter, int value) {
  const auto end = Clock::now() + 5s;
  while (counter.load() < value) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Raises the stop once the server has the request, and says when it did.
class StopOnArrival {
 public:
  // The thread starts at once. It waits for the first request head, records the time and then
  // raises the stop even when the wait failed, so Send still returns. In that case m_at keeps its
  // default value. The thread is declared last among the fields, so the source and the time exist
  // before it touches them.
  explicit StopOnArrival(const std::atomic<int>& heads)
      : m_thread([this, &heads] {
          if (WaitFor(heads, 1)) m_at = Clock::now();
          m_source.request_stop();
        }) {}
  // Joins before the fields go. A std::thread destroyed while still joinable ends the program, and
  // the thread writes m_at and uses m_source.
  ~StopOnArrival() {
    if (m_thread.joinable()) m_thread.join();
  }
  StopOnArrival(const StopOnArrival&) = delete;
  StopOnArrival& operator=(const StopOnArrival&) = delete;

  // Send watches this token; it shares its stop state with m_source, so request_stop in the thread
  // reaches the transfer.
  std::stop_token token() const { return m_source.get_token(); }
  // When the stop was raised (after the request arrived).
  Clock::time_point at() {
    // Joining first means the thread's write of m_at happens before this read, so there is no data
    // race. It also guarantees that the stop has been raised by the time the caller measures from
    // it.
    if (m_thread.joinable()) m_thread.join();
    return m_at;
  }

 private:
  std::stop_source m_source;
  Clock::time_point m_at{};
  // Declared after m_source and m_at because members are built in declaration order, and the
  // thread's lambda uses both as soon as it runs.
  std::thread m_thread;
};

// The silent server never answers and the 30s time-out is far off, so only the stop can end the
// exchange. A finish under 300ms after the stop shows the engine reacts to the token rather than
// to its time-out. A stop is also not counted as the platform being unreachable.
TEST(RequestEngineStop, AStopEndsATransferThatNeverGetsAnAnswerWithinMilliseconds) {
  std::atomic<int> heads{0};
  RawServer server(Silent(heads));
  RequestEngine engine(Options(30s));
  StopOnArrival stop(heads);
  const HttpResult result = engine.Send(server.baseUrl() + "/platform/x.asp", "GET", {}, {}, {stop.token()});
  const auto late = Clock::now() - stop.at();
  EXPECT_EQ(result.failure, TransferFailure::Stopped);
  EXPECT_FALSE(result.PlatformUnreachable());
  EXPECT_EQ(result.body, "");
  EXPECT_LT(late, 300ms);
}

// The stop is raised before either call, so a transfer is never under way. Both the ordinary and
// the decisive request come back NotSent. A connection count of zero shows the decisive grace does
// not let a request start after the stop, and that no connection was even opened.
TEST(RequestEngineStop, NothingGoesOutAfterTheStop) {
  std::atomic<int> heads{0};
  RawServer server(Silent(heads));
  RequestEngine engine(Options(30s));
  std::stop_source stop;
  stop.request_stop();
  for (const bool decisive : {false, true}) {
    const HttpResult result =
        engine.Send(server.baseUrl() + "/platform/x.asp", "POST", {}, "a=1", {stop.get_token(), decisive});
    EXPECT_EQ(result.failure, TransferFailure::NotSent);
  }
  EXPECT_EQ(server.connections(), 0);
}

// The server answers 150ms after it reads the head, while the stop is raised as soon as the head
// arrives. With a 5s grace the decisive POST is allowed to finish, so the answer arrives as a
// success with its body.
TEST(RequestEngineStop, ADecisiveRequestMayFinishWithinItsGrace) {
  std::atomic<int> heads{0};
  RawServer server([&](RawServer::Socket fd, const std::string&, const std::atomic<bool>& stopping) {
    ++heads;
    RawServer::WaitUnlessStopping(stopping, 150ms);
    RawServer::SendAll(fd, Head("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n") + "won");
  });
  RequestEngine engine(Options(30s, 5s));
  StopOnArrival stop(heads);
  const HttpResult result =
      engine.Send(server.baseUrl() + "/platform/pjie.asp", "POST", {}, "a=1", {stop.token(), true});
  EXPECT_EQ(result.failure, TransferFailure::None);
  EXPECT_EQ(result.body, "won");
}

// A 200ms grace against a server that never answers. At least 190ms after the stop (10ms of clock
// slack) shows the grace was kept. Under 700ms shows the cut came at its end, not at the 30s
// time-out.
TEST(RequestEngineStop, ADecisiveRequestIsCutAtTheEndOfItsGrace) {
  std::atomic<int> heads{0};
  RawServer server(Silent(heads));
  RequestEngine engine(Options(30s, 200ms));
  StopOnArrival stop(heads);
  const HttpResult result =
      engine.Send(server.baseUrl() + "/platform/pjie.asp", "POST", {}, "a=1", {stop.token(), true});
  const auto after = Clock::now() - stop.at();
  EXPECT_EQ(result.failure, TransferFailure::Stopped);
  EXPECT_GE(after, 190ms);
  EXPECT_LT(after, 700ms);
}

// Each status gets its own counter and server. std::stol reads the leading digits, so "307
// Temporary Redirect" gives 307, and the result keeps that code. One request reaching the server
// shows the POST body was not sent a second time.
TEST(RequestEngineRedirects, ADecisiveRequestAnswered307Or308IsNotSentAgain) {
  for (const char* status : {"307 Temporary Redirect", "308 Permanent Redirect"}) {
    std::atomic<int> requests{0};
    RawServer server([&](RawServer::Socket fd, const std::string&, const std::atomic<bool>&) {
      ++requests;
      RawServer::SendAll(fd, Head(std::string("HTTP/1.1 ") + status +
                                  "\r\nLocation: /platform/pjie.asp\r\nContent-Length: 5\r\nConnection: close\r\n") +
                                 "moved");
    });
    RequestEngine engine(Options(3s));
    const HttpResult result = engine.Send(server.baseUrl() + "/platform/pjie.asp", "POST", {}, "a=1", {{}, true});
    EXPECT_EQ(result.failure, TransferFailure::RedirectNotFollowed) << status;
    EXPECT_EQ(result.status, std::stol(status));
    EXPECT_FALSE(result.PlatformUnreachable());
    EXPECT_EQ(requests.load(), 1) << status;
  }
}

// The first connection gets the 303; any later one records its request line and gets the page. The
// server's behaviour runs on the server's thread, so the line is written and later read under the
// mutex.
TEST(RequestEngineRedirects, ADecisiveRequestAnswered303GoesOnAsAGet) {
  std::atomic<int> requests{0};
  std::mutex secondMutex;
  std::string second;
  RawServer server([&](RawServer::Socket fd, const std::string& head, const std::atomic<bool>&) {
    if (requests++ == 0) {
      RawServer::SendAll(
          fd,
          Head("HTTP/1.1 303 See Other\r\nLocation: /platform/done.asp\r\nContent-Length: 0\r\nConnection: close\r\n"));
      return;
    }
    {
      const std::lock_guard lock(secondMutex);
      // Keeps only the request line, the text up to the first CRLF, such as "GET
      // /platform/done.asp HTTP/1.1".
      second = head.substr(0, head.find("\r\n"));
    }
    RawServer::SendAll(fd, Head("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n") + "done");
  });
  RequestEngine engine(Options(3s));
  const HttpResult result = engine.Send(server.baseUrl() + "/platform/pjie.asp", "POST", {}, "a=1", {{}, true});
  EXPECT_EQ(result.failure, TransferFailure::None);
  EXPECT_EQ(result.body, "done");
  // Read under the same lock the server thread wrote under, after Send has returned.
  const std::lock_guard lock(secondMutex);
  EXPECT_EQ(second, "GET /platform/done.asp HTTP/1.1");
}

// A misbehaving server and what the engine makes of it.
struct Misbehaviour {
  const char* name;
  RawServer::Behaviour behaviour;
  TransferFailure failure;
  // The expected status code; 0 where no status line arrived.
  long status;
  bool unreachable = true;  // nothing came that a client could call an answer
  friend void PrintTo(const Misbehaviour& m, std::ostream* os) { *os << m.name; }
};

class RequestEngineFailure : public ::testing::TestWithParam<Misbehaviour> {};

// The 300ms time-out keeps the Silence case short. Any failure must come with a non-empty detail
// text.
TEST_P(RequestEngineFailure, SaysWhyNoAnswerCame) {
  RawServer server(GetParam().behaviour);
  // Without a listening server every case would fail the same way, not with the failure it is
  // meant to show.
  ASSERT_TRUE(server.listening());
  RequestEngine engine(Options(300ms));
  const HttpResult result = engine.Send(server.baseUrl() + "/platform/x.asp");
  EXPECT_EQ(result.failure, GetParam().failure);
  EXPECT_EQ(result.status, GetParam().status);
  EXPECT_EQ(result.PlatformUnreachable(), GetParam().unreachable);
  if (result.failure != TransferFailure::None) {
    EXPECT_NE(result.detail, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, RequestEngineFailure,
    ::testing::Values(
        Misbehaviour{"ServerError",
                     [](RawServer::Socket fd, const std::string&, const std::atomic<bool>&) {
                       // A 502 with a body is a complete answer, so the transfer reports no
                       // failure. Because unreachable keeps its default, the result still counts
                       // as the platform being unreachable.
                       RawServer::SendAll(fd, Head("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 4\r\n") + "busy");
                     },
                     TransferFailure::None, 502},
        Misbehaviour{"ClosedWithoutAnswer", [](RawServer::Socket, const std::string&, const std::atomic<bool>&) {},
                     TransferFailure::Closed, 0},
        Misbehaviour{"ClosedInTheBody",
                     [](RawServer::Socket fd, const std::string&, const std::atomic<bool>&) {
                       // The head promises 100 body bytes but only 4 come before the connection
                       // ends. The status 200 already arrived and is kept, while the failure is
                       // Closed.
                       RawServer::SendAll(fd, Head("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n") + "part");
                     },
                     TransferFailure::Closed, 200},
        Misbehaviour{"Reset", [](RawServer::Socket fd, const std::string&, const std::atomic<bool>&) { RawServer::Reset(fd); },
                     TransferFailure::Reset, 0},
        Misbehaviour{"Garbage",
                     [](RawServer::Socket fd, const std::string&, const std::atomic<bool>&) {
                       // A reply that is not an HTTP status line is reported as Garbled, with
                       // status 0.
                       RawServer::SendAll(fd, "\x16\x03\x01 this is no HTTP at all\r\n\r\n");
                     },
                     TransferFailure::Garbled, 0},
        Misbehaviour{"Silence",
                     [](RawServer::Socket, const std::string&, const std::atomic<bool>& stopping) {
                       // The server waits far beyond the 300ms time-out, so the time-out ends the
                       // exchange as TimedOut.
                       RawServer::WaitUnlessStopping(stopping, 10s);
                     },
                     TransferFailure::TimedOut, 0},
        Misbehaviour{
            "RedirectLoop",
            [](RawServer::Socket fd, const std::string&, const std::atomic<bool>&) {
              // Each answer redirects back to the same path. The loop ends as TooManyRedirects
              // with the last status 302, and redirects are not counted as the platform being
              // unreachable.
              RawServer::SendAll(
                  fd,
                  Head(
                      "HTTP/1.1 302 Found\r\nLocation: /platform/x.asp\r\nContent-Length: 0\r\nConnection: close\r\n"));
            },
            TransferFailure::TooManyRedirects, 302, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The server answers the first request of a connection and keeps it open; a request that
// comes on it later is met with a close, as when a server closes an idle connection just as
// the next request arrives. Counts the requests that reached it.
class ClosesKeptAliveConnections {
 public:
  // The first request on a connection is counted and answered with no Connection: close, so the
  // client keeps the connection. The behaviour then waits for a second head on it. If the whole
  // head arrives, it is counted, and returning closes the connection without an answer. If the
  // client closes first, nothing more is counted.
  ClosesKeptAliveConnections()
      : m_server([this](RawServer::Socket fd, const std::string&, const std::atomic<bool>& stopping) {
          ++requests;
          RawServer::SendAll(fd, Head("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n") + "fresh");
          if (ReadHead(fd, stopping)) ++requests;  // the next request on the kept-alive connection: closed
        }) {}
  std::string baseUrl() const { return m_server.baseUrl(); }
  int connections() const { return m_server.connections(); }
  std::atomic<int> requests{0};

 private:
  // Reads until the blank line that ends a head, in short ready-waits so the stopping flag is
  // checked between them. It returns false when Receive reports the peer closed or failed.
  static bool ReadHead(RawServer::Socket fd, const std::atomic<bool>& stopping) {
    namespace sockets = fake::sockets;
    std::string head;
    char buffer[512];
    while (!stopping.load() && head.find("\r\n\r\n") == std::string::npos) {
      if (!sockets::WaitReady(fd, sockets::Ready::ToRead, 20)) continue;
      const long got = sockets::Receive(fd, buffer, sizeof buffer);
      if (got <= 0) return false;
      head.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }
  RawServer m_server;  // last: stops before the counter its behaviour uses goes
};

// The first GET opens connection one. The second goes out on it, is read (count 2) and is met with
// a close. The engine then sends the GET again on connection two (count 3), and the caller sees
// only the successful answer.
TEST(RequestEngineKeptAlive, AGetOnAConnectionTheServerClosedIsSentOnceMoreOnAFreshOne) {
  ClosesKeptAliveConnections server;
  RequestEngine engine(Options(3s));
  EXPECT_EQ(engine.Send(server.baseUrl() + "/platform/list.asp").body, "fresh");
  const HttpResult again = engine.Send(server.baseUrl() + "/platform/list.asp");
  EXPECT_EQ(again.failure, TransferFailure::None);
  EXPECT_EQ(again.body, "fresh");
  EXPECT_EQ(server.connections(), 2);
  EXPECT_EQ(server.requests.load(), 3);
}

// Both a decisive GET and a plain POST reach the server on the kept-alive connection and are then
// closed on. Neither is repeated: the result is Closed and MayHaveLeft says the request may have
// arrived. The count of 2 is the first GET plus this one request.
TEST(RequestEngineKeptAlive, ARequestThatDecidesOrAPostIsNotSentAgainOnceWritten) {
  for (const bool decisive : {true, false}) {
    ClosesKeptAliveConnections server;
    RequestEngine engine(Options(3s));
    EXPECT_EQ(engine.Send(server.baseUrl() + "/platform/list.asp").body, "fresh");
    const HttpResult accept =
        decisive ? engine.Send(server.baseUrl() + "/platform/k_jieshou.asp?id=1", "GET", {}, {}, {{}, true})
                 : engine.Send(server.baseUrl() + "/platform/login.asp", "POST", {}, "a=1");
    EXPECT_EQ(accept.failure, TransferFailure::Closed) << decisive;
    EXPECT_TRUE(accept.MayHaveLeft());
    // libcurl may open the fresh connection, but the request does not go out on it.
    EXPECT_EQ(server.requests.load(), 2) << decisive;
  }
}

// The server sends the head and 4 of 100 body bytes, pauses 600ms, then sends the remaining 96. A
// 150ms stall limit ends the ordinary GET as TimedOut well under 500ms.
TEST(RequestEngineStall, NoByteForTheStallTimeOutEndsARequestThatDecidesNothing) {
  RawServer server([](RawServer::Socket fd, const std::string&, const std::atomic<bool>& stopping) {
    RawServer::SendAll(fd, Head("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n") + "part");
    RawServer::WaitUnlessStopping(stopping, 600ms);
    RawServer::SendAll(fd, std::string(96, 'x'));
  });
  RequestEngine engine(Options(30s));
  const auto start = Clock::now();
  const HttpResult stalled = engine.Send(server.baseUrl() + "/platform/list.asp", "GET", {}, {}, {{}, false, 150ms});
  EXPECT_EQ(stalled.failure, TransferFailure::TimedOut);
  EXPECT_LT(Clock::now() - start, 500ms);
  // Bytes that keep coming keep it alive; a decisive request keeps the whole time-out.
  const HttpResult decisive =
      engine.Send(server.baseUrl() + "/platform/k_jieshou.asp", "GET", {}, {}, {{}, true, 0ms});
  EXPECT_EQ(decisive.failure, TransferFailure::None);
  EXPECT_EQ(decisive.body.size(), 100u);
}

TEST(RequestEngineRedirects, ARedirectToAnotherHostOrPortIsNeverFollowed) {
  std::atomic<int> elsewhere{0};
  RawServer other([&](RawServer::Socket fd, const std::string&, const std::atomic<bool>&) {
    ++elsewhere;
    RawServer::SendAll(fd, Head("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n") + "decoy");
  });
  // The port is the text after the last colon of the base URL.
  const std::string otherPort = other.baseUrl().substr(other.baseUrl().rfind(':') + 1);
  // Each target differs from the platform in host, port or scheme: the other server itself, the
  // same port named as localhost, and the same address and port over https.
  for (const std::string& target : {other.baseUrl() + "/platform/list.asp", "http://localhost:" + otherPort + "/x",
                                    "https://127.0.0.1:" + otherPort + "/x"}) {
    // A new platform for each target, answering every request with a 302 to that target.
    RawServer platform([&](RawServer::Socket fd, const std::string&, const std::atomic<bool>&) {
      RawServer::SendAll(fd, Head("HTTP/1.1 302 Found\r\nLocation: " + target +
                                  "\r\nContent-Length: 0\r\nConnection: close\r\n"));
    });
    RequestEngine engine(Options(3s));
    const HttpResult result = engine.Send(platform.baseUrl() + "/platform/list.asp");
    EXPECT_EQ(result.failure, TransferFailure::RedirectElsewhere) << target;
    // The detail names where the redirect pointed, in the form http::UrlHost gives for the target.
    EXPECT_EQ(result.detail, http::UrlHost(target, true)) << target;
    EXPECT_EQ(result.body, "");
    EXPECT_FALSE(result.PlatformUnreachable());
  }
  // No redirect reached the other server at all.
  EXPECT_EQ(elsewhere.load(), 0);
}

TEST(RequestEngineFailure, NobodyListeningIsARefusal) {
  int port = 0;
  {
    // The server exists only inside this block, so its port is known but nobody listens on it
    // afterwards.
    RawServer gone([](RawServer::Socket, const std::string&, const std::atomic<bool>&) {});
    port = std::stoi(gone.baseUrl().substr(gone.baseUrl().rfind(':') + 1));
  }
  RequestEngine engine(Options(2s));
  const HttpResult result = engine.Send("http://127.0.0.1:" + std::to_string(port) + "/platform/x.asp");
  EXPECT_EQ(result.failure, TransferFailure::Refused);
  EXPECT_TRUE(result.PlatformUnreachable());
}

// A 404 with a body is an ordinary answer: no failure, and the platform counts as reachable.
TEST(RequestEngineFailure, AnOrdinaryAnswerIsNoFailure) {
  RawServer server([](RawServer::Socket fd, const std::string&, const std::atomic<bool>&) {
    RawServer::SendAll(fd, Head("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n") + "gone");
  });
  RequestEngine engine(Options(2s));
  const HttpResult result = engine.Send(server.baseUrl() + "/platform/x.asp");
  EXPECT_EQ(result.failure, TransferFailure::None);
  EXPECT_EQ(result.status, 404);
  EXPECT_EQ(result.body, "gone");
  EXPECT_FALSE(result.PlatformUnreachable());
  // PUT is not a method the engine sends, so the call comes back NotSent.
  EXPECT_EQ(engine.Send(server.baseUrl() + "/platform/x.asp", "PUT").failure, TransferFailure::NotSent);
}

}  // namespace
}  // namespace velkor::http
