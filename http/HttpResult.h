// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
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
  RedirectElsewhere,    // a redirect to another scheme, host or port: never followed; `detail` names the host
  UntrustedCertificate, // the platform's certificate failed the check; `detail` says why (the HTTP layer's words)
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

  // An HTTP answer came from the other side, whatever it said.
  [[nodiscard]] bool Answered() const {
    switch (failure) {
      case TransferFailure::None:
      case TransferFailure::RedirectNotFollowed:
      case TransferFailure::RedirectElsewhere:
      case TransferFailure::TooManyRedirects:
        return true;
      default:
        return false;
    }
  }

  // The platform could not be reached or failed on its side: no answer came (the stop
  // aside), or a server error. 503 is not counted here: front servers send it to ask a
  // client to slow down, as the platform's throttle page does.
  [[nodiscard]] bool PlatformUnreachable() const {
    if (failure == TransferFailure::Stopped || failure == TransferFailure::NotSent) return false;
    if (Answered()) return failure == TransferFailure::None && status >= 500 && status != 503;
    return true;
  }

  // Whether the request may have reached the platform: it was sent, or the connection broke
  // after it was written. A connection never made (refused, no such host, TLS handshake or
  // certificate refused) or a stop before sending left nothing there.
  [[nodiscard]] bool MayHaveLeft() const {
    switch (failure) {
      case TransferFailure::NotSent:
      case TransferFailure::Refused:
      case TransferFailure::Unreachable:
      case TransferFailure::Tls:
      case TransferFailure::UntrustedCertificate:
      case TransferFailure::ProxyRefused:
      case TransferFailure::ProxyUnreachable:
      case TransferFailure::ProxyFailed:  // the proxy did not pass it on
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
  // stop, a 307/308 answer, which would send it again, is not followed, and a connection
  // that closed after the request was written is not tried again.
  bool decisive = false;
  // A transfer that receives no byte for this long is abandoned (TimedOut), whatever its
  // total time-out; zero: only the total time-out counts.
  std::chrono::milliseconds stallTimeout{0};
};

}  // namespace velkor::http
