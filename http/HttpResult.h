// SPDX-License-Identifier: MIT
#pragma once

#include <stop_token>
#include <string>

namespace velkor::http {

// Why an exchange brought no whole answer.
enum class TransferFailure {
  None,                 // the platform answered; `status` holds its code
  NotSent,              // nothing went out: a stop came first, or the method is not GET or POST
  Refused,              // nobody listens at the platform's address
  Unreachable,          // the host name does not resolve, or no route leads to it
  Closed,               // the connection closed before the answer was complete
  Reset,                // the connection was reset, or a send or receive failed
  TimedOut,             // no whole answer within the request's time-out
  Tls,                  // the TLS handshake or the certificate check failed
  Garbled,              // what came back is not an HTTP answer
  TooLarge,             // the answer is bigger than the body cap
  TooManyRedirects,     // a redirect after five redirects in a row
  RedirectNotFollowed,  // a 307/308 to a request that must not go out twice
  ProxyRefused,         // nobody listens at the proxy's address
  ProxyUnreachable,     // the proxy's host name does not resolve, or no route leads to it
  ProxyFailed,          // the proxy would not carry the request (refused, asked for a login, failed)
  Stopped,              // the work's stop cut the transfer short
  Other,                // anything else the HTTP layer reports
};

// One exchange as the request engine saw it.
struct HttpResult {
  std::string body;  // the final answer's body; after a read failure the bytes read so far
  long status = 0;   // the final answer's HTTP status, 0 when none came
  TransferFailure failure = TransferFailure::None;
  std::string detail;  // the HTTP layer's own words on a failure (English), for a diagnostic
  std::string proxy;   // on a failure, "host:port" of the proxy the exchange went through; else empty

  // The platform could not be reached or failed on its side: a transport failure, a
  // redirect loop or a status of 500 and up. A stop or a refused redirect is not its fault.
  [[nodiscard]] bool PlatformFailed() const {
    switch (failure) {
      case TransferFailure::None:
        return status >= 500;
      case TransferFailure::NotSent:
      case TransferFailure::RedirectNotFollowed:
      case TransferFailure::Stopped:
        return false;
      default:
        return true;
    }
  }
};

// How one exchange may be cut short.
struct RequestControl {
  // The work's stop: the transfer is abandoned as soon as it is raised, and a request
  // not yet sent is not sent.
  std::stop_token stop;
  // The answer decides something that must not be asked twice (an accept, a payment
  // confirmation): once sent, the request may finish for the engine's grace time after a
  // stop, and a 307/308 answer, which would send it again, is not followed.
  bool decisive = false;
};

}  // namespace velkor::http
