// SPDX-License-Identifier: MIT
#include "http/Url.h"

#include <gtest/gtest.h>

#include <string>

namespace velkor::http {
namespace {

// Each case runs one URL through all four accessors. Lowercasing of the host and the default port
// are checked alongside the split.
TEST(Url, SplitsHostPortAndPath) {
  struct Case {
    std::string url;
    std::string host;
    std::string hostWithPort;
    int port;
    std::string path;
  };
  // http and scheme-less URLs default to port 80, and https to 443. "host:" with no digits gives
  // port 0 while the host-with-port form keeps the colon. An empty URL still yields path "/".
  const Case cases[] = {
      {"http://WWW.Example.COM:8080/platform/a.asp?x=1&y=2", "www.example.com", "www.example.com:8080", 8080,
       "/platform/a.asp?x=1&y=2"},
      {"http://example.com", "example.com", "example.com", 80, "/"},
      {"http://127.0.0.1:18080/platform/taobaoList.asp?looklei=1", "127.0.0.1", "127.0.0.1:18080", 18080,
       "/platform/taobaoList.asp?looklei=1"},
      {"example.com/platform/x", "example.com", "example.com", 80, "/platform/x"},  // no scheme
      {"http://host:/p", "host", "host:", 0, "/p"},                                  // no digits
      {"https://Secure.example/p?q", "secure.example", "secure.example", 443, "/p?q"},
      {"https://secure.example:8443/", "secure.example", "secure.example:8443", 8443, "/"},
      {"", "", "", 80, "/"},
  };
  // Streaming c.url into each expectation names the failing URL in the report.
  for (const Case& c : cases) {
    EXPECT_EQ(UrlHost(c.url, false), c.host) << c.url;
    EXPECT_EQ(UrlHost(c.url, true), c.hostWithPort) << c.url;
    EXPECT_EQ(UrlPort(c.url), c.port) << c.url;
    EXPECT_EQ(UrlPath(c.url), c.path) << c.url;
  }
}

}  // namespace
}  // namespace velkor::http
