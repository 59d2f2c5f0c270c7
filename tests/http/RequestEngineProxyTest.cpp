// SPDX-License-Identifier: MIT
// The request engine through a proxy: what the proxy is sent (the whole URL byte for
// byte, its login), that each request asks for its route, and that a proxy which refuses
// or wants a login is a failure of the proxy, named as such, not of the platform.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "http/RequestEngine.h"
#include "support/ProcessVariable.h"
#include "support/RawServer.h"

namespace velkor::http {
namespace {

using namespace std::chrono_literals;
using velkor::testing::RawServer;

// A stand-in proxy: keeps every request head and answers with `answer`.
class RecordingProxy {
 public:
  explicit RecordingProxy(std::string answer)
      : m_answer(std::move(answer)),
        m_server([this](RawServer::Socket fd, const std::string& received, const std::atomic<bool>&) {
          {
            std::lock_guard guard(m_mutex);
            m_heads.push_back(received.substr(0, received.find("\r\n\r\n")));
          }
          RawServer::SendAll(fd, m_answer);
        }) {}

  [[nodiscard]] std::string url() const { return m_server.baseUrl(); }
  [[nodiscard]] std::string shown() const { return url().substr(std::string("http://").size()); }
  [[nodiscard]] std::vector<std::string> heads() const {
    std::lock_guard guard(m_mutex);
    return m_heads;
  }

 private:
  const std::string m_answer;
  mutable std::mutex m_mutex;
  std::vector<std::string> m_heads;
  RawServer m_server;
};

constexpr char kOk[] = "HTTP/1.1 200 OK\r\nContent-Length: 9\r\nConnection: close\r\n\r\nvia proxy";

RequestOptions Through(const RecordingProxy& proxy, std::string user = {}, std::string password = {}) {
  RequestOptions options;
  options.timeout = 5s;
  options.proxyFor = [url = proxy.url(), shown = proxy.shown(), user, password](const std::string&) {
    return ProxyChoice{url, user, password, shown};
  };
  return options;
}

TEST(RequestEngineProxyTest, TheProxyGetsTheWholeUrlAsWrittenAndItsLogin) {
  RecordingProxy proxy(kOk);
  RequestEngine engine(Through(proxy, "alice", "s3cret"));
  // A GBK byte and a raw query: no proxy or platform may see them changed.
  const std::string url = "http://platform.test:18080/platform/taobaoList.asp?lei=\xD6\xD0&x=%41";
  const HttpResult result = engine.Send(url);
  EXPECT_EQ(result.failure, TransferFailure::None) << result.detail;
  EXPECT_EQ(result.body, "via proxy");
  const std::vector<std::string> heads = proxy.heads();
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0].substr(0, heads[0].find("\r\n")), "GET " + url + " HTTP/1.1");
  EXPECT_NE(heads[0].find("\r\nProxy-Authorization: Basic YWxpY2U6czNjcmV0"), std::string::npos) << heads[0];
}

TEST(RequestEngineProxyTest, EveryRequestAsksForItsRoute) {
  RecordingProxy proxy(kOk);
  RequestOptions options = Through(proxy);
  std::vector<std::string> asked;
  options.proxyFor = [&asked, base = options.proxyFor](const std::string& url) {
    asked.push_back(url);
    return base(url);
  };
  RequestEngine engine(options);
  EXPECT_EQ(engine.Send("http://a.test/platform/1.asp").body, "via proxy");
  EXPECT_EQ(engine.Send("http://b.test/platform/2.asp", "POST", {}, "k=v").body, "via proxy");
  EXPECT_EQ(asked, (std::vector<std::string>{"http://a.test/platform/1.asp", "http://b.test/platform/2.asp"}));
}

TEST(RequestEngineProxyTest, FailuresOfTheProxyNameTheProxy) {
  // A port nobody listens on: a server that has stopped leaves its port closed.
  std::string deadUrl;
  std::string deadShown;
  {
    RecordingProxy gone(kOk);
    deadUrl = gone.url();
    deadShown = gone.shown();
  }
  RequestOptions refusedOptions;
  refusedOptions.timeout = 5s;
  refusedOptions.proxyFor = [&](const std::string&) { return ProxyChoice{deadUrl, {}, {}, deadShown}; };
  RequestEngine refusing(refusedOptions);
  const HttpResult refused = refusing.Send("http://platform.test/platform/x.asp");
  EXPECT_EQ(refused.failure, TransferFailure::ProxyRefused) << refused.detail;
  EXPECT_EQ(refused.proxy, deadShown);
  EXPECT_TRUE(refused.PlatformUnreachable());  // the scan backs off as for any failure
  EXPECT_FALSE(refused.MayHaveLeft());          // an accept through it never went out

  RecordingProxy wantsLogin("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n"
                            "Content-Length: 0\r\nConnection: close\r\n\r\n");
  RequestEngine engine(Through(wantsLogin));
  const HttpResult login = engine.Send("http://platform.test/platform/x.asp");
  EXPECT_EQ(login.failure, TransferFailure::ProxyFailed);
  EXPECT_EQ(login.status, 407);
  EXPECT_EQ(login.proxy, wantsLogin.shown());
}

TEST(RequestEngineProxyTest, WithoutAChoiceNoProxyIsUsedWhateverTheEnvironmentSays) {
  RecordingProxy proxy(kOk);
  RecordingProxy platform("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\ndirect");
  velkor::testing::SetProcessVariable("http_proxy", proxy.url().c_str());
  RequestOptions options;
  options.timeout = 5s;
  RequestEngine engine(options);
  const HttpResult result = engine.Send(platform.url() + "/platform/x.asp");
  velkor::testing::SetProcessVariable("http_proxy", nullptr);
  EXPECT_EQ(result.body, "direct");
  EXPECT_TRUE(proxy.heads().empty());
}

}  // namespace
}  // namespace velkor::http
