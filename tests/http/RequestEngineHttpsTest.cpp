// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "http/RequestEngine.h"
#include "support/TempDir.h"
#include "tools/notify-receiver/SelfSignedCertificate.h"

// An https:// platform: libcurl verifies its certificate, cookies and kept-alive
// connections work as over plain HTTP.
namespace velkor::http {
namespace {

using namespace std::chrono_literals;

class RequestEngineHttps : public ::testing::Test {
 protected:
  void SetUp() override {
    // A self-signed certificate for 127.0.0.1, made afresh for the test run.
    receiver::CertificateFiles identity;
    std::string error;
    // A failed ASSERT in SetUp ends the test before any server exists; TearDown checks server for
    // null for that reason.
    ASSERT_TRUE(receiver::WriteSelfSignedCertificate(temp.path(), identity, &error)) << error;
    // Only the trusting test hands this file to the engine as caInfoFile. The other test leaves it
    // out to see the verification fail.
    caFile = identity.certificate;
    server = std::make_unique<httplib::SSLServer>(identity.certificate.c_str(), identity.key.c_str());
    ASSERT_TRUE(server->is_valid());
    server->Get("/platform/secure.asp", [this](const httplib::Request& request, httplib::Response& response) {
      {
        std::lock_guard guard(mutex);
        cookies.push_back(request.get_header_value("Cookie"));
        // The client port shows reuse: two requests from one port came over one kept-alive
        // connection.
        remotePorts.push_back(request.remote_port);
      }
      // The cookie is marked secure, so it is sent back only over https. Seeing it on the second
      // request shows the engine kept it for this scheme.
      response.set_header("Set-Cookie", "tls=1; path=/; secure");
      response.set_content("secure page", "text/html");
    });
    // Binding to any port avoids clashes between test runs. The loop then waits up to 500 × 2 ms =
    // 1 s for the listener, so the first request does not reach a port nobody accepts on yet.
    port = server->bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    listener = std::thread([this] { server->listen_after_bind(); });
    for (int i = 0; i < 500 && !server->is_running(); ++i) std::this_thread::sleep_for(2ms);
  }

  // stop() must come before join(), or listen_after_bind never returns and the join hangs.
  void TearDown() override {
    if (server) server->stop();
    if (listener.joinable()) listener.join();
  }

  std::string Url() const { return "https://127.0.0.1:" + std::to_string(port) + "/platform/secure.asp"; }

  testing::TempDir temp;
  std::filesystem::path caFile;
  std::unique_ptr<httplib::SSLServer> server;
  std::thread listener;
  int port = 0;
  std::mutex mutex;
  std::vector<std::string> cookies;
  std::vector<int> remotePorts;
};

// The first request carries no cookie (""), and the second carries tls=1 from the first answer.
// Equal client ports show both went over one connection.
TEST_F(RequestEngineHttps, TrustedCertificateWorksWithCookiesOnOneKeptAliveConnection) {
  RequestOptions options;
  options.timeout = 3000ms;
  options.caInfoFile = caFile.string();
  RequestEngine engine(options);
  EXPECT_EQ(engine.Send(Url()).body, "secure page");
  EXPECT_EQ(engine.Send(Url()).body, "secure page");
  std::lock_guard guard(mutex);
  ASSERT_EQ(cookies.size(), 2u);
  EXPECT_EQ(cookies[0], "");
  EXPECT_EQ(cookies[1], "tls=1");
  EXPECT_EQ(remotePorts[0], remotePorts[1]);
}

// Without caInfoFile, verification falls back to the system's certificate store, which rejects the
// self-signed certificate. The handler never runs, so no cookie is recorded.
TEST_F(RequestEngineHttps, CertificateNobodyVouchesForFailsTheCall) {
  RequestOptions options;
  options.timeout = 3000ms;  // the system's certificate store does not know our test certificate
  RequestEngine engine(options);
  // A failed verification shows as an empty body, like any failed call.
  EXPECT_EQ(engine.Send(Url()).body, "");
  // Said as what it is: the certificate is not trusted, and why.
  const HttpResult result = engine.Send(Url());
  EXPECT_EQ(result.failure, TransferFailure::UntrustedCertificate) << result.detail;
  EXPECT_NE(result.detail.find("self-signed certificate"), std::string::npos) << result.detail;
  // The failure happens in the TLS handshake, before any request is sent. The platform counts as
  // unreachable, yet nothing may have left.
  EXPECT_TRUE(result.PlatformUnreachable());
  EXPECT_FALSE(result.MayHaveLeft());
  std::lock_guard guard(mutex);
  EXPECT_TRUE(cookies.empty());
}

}  // namespace
}  // namespace velkor::http
