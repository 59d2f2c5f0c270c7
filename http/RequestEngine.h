// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "http/HttpResult.h"

namespace velkor::http {

// The proxy one request goes through: its URL for libcurl ("" goes straight to the host),
// the user and password when they are not in that URL, and "host:port" for messages.
struct ProxyChoice {
  std::string url;
  std::string user;
  std::string password;
  std::string shown;
};

struct RequestOptions {
  // Total time of one exchange; a late answer is abandoned and the call returns empty.
  std::chrono::milliseconds timeout{90000};
  // A body beyond this size fails the call instead of exhausting memory.
  std::size_t maxBodyBytes = std::size_t{64} * 1024 * 1024;
  // Certificate authorities for https:// (a PEM file); empty means the system's store.
  std::string caInfoFile;
  // How long a decisive request already sent (an accept, a payment confirmation) may
  // still finish after a stop: its answer says whether the task is the user's.
  std::chrono::milliseconds decisiveGrace{10000};
  // Chooses the proxy of each request, and of each hop of a redirect, by its URL; asked
  // every time, so that a changed setting counts from the next request. Empty: none ever,
  // whatever the environment says.
  std::function<ProxyChoice(const std::string& url)> proxyFor;
};

// The one way the program talks to the platform: browser-like requests over libcurl,
// with one cookie store, DNS cache and TLS session cache shared by every call on every
// thread of the engine that owns them, and keep-alive connections reused from one call
// to the next. Safe to call from several threads at once; destroy it only after every
// call has returned.
class RequestEngine {
 public:
  explicit RequestEngine(RequestOptions options = {});
  ~RequestEngine();
  RequestEngine(const RequestEngine&) = delete;
  RequestEngine& operator=(const RequestEngine&) = delete;

  // One exchange: method "GET" or "POST" in any letter case (empty means GET), sent as
  // written; extraHeaders are complete lines ending in CR LF. Redirects are followed, five
  // at most; 301/302/303 go on as a GET. Says how it went: the answer with its status, or
  // why none came. A raised stop ends the transfer at once (a decisive one after its grace).
  [[nodiscard]] HttpResult Send(const std::string& url, const std::string& method = {},
                                const std::string& extraHeaders = {}, const std::string& body = {},
                                const RequestControl& control = {});

  // The same, for a caller that wants the body alone: empty after any failure or the
  // time-out (after a read failure, the bytes read so far).
  std::string HttpRequest(const std::string& url, const std::string& method = {}, const std::string& extraHeaders = {},
                          const std::string& body = {}, const RequestControl& control = {});

  // Drops the session cookies (those without an expiry).
  void ResetCookieSession();
  // Drops the persistent cookies (those with an expiry); session cookies stay.
  void DeleteStoredCookies();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace velkor::http
