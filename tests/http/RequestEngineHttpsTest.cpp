// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "http/RequestEngine.h"
#include "support/TempDir.h"

// An https:// platform: libcurl verifies its certificate, cookies and kept-alive
// connections work as over plain HTTP.
namespace velkor::http {
namespace {

using namespace std::chrono_literals;

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
  void operator()(X509* cert) const { X509_free(cert); }
};

bool AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (extension == nullptr) return false;
  const bool added = X509_add_ext(cert, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

// A self-signed certificate for 127.0.0.1, made afresh for the test run.
struct SelfSigned {
  SelfSigned() {
    key.reset(EVP_EC_gen("P-256"));
    cert.reset(X509_new());
    if (!key || !cert) return;
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(cert.get(), name);
    ok = AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1") &&
         AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") &&
         X509_sign(cert.get(), key.get(), EVP_sha256()) > 0;
  }

  bool WritePem(const std::filesystem::path& path) const {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = PEM_write_X509(file, cert.get()) == 1;
    return std::fclose(file) == 0 && written;
  }

  std::unique_ptr<EVP_PKEY, KeyDeleter> key;
  std::unique_ptr<X509, CertDeleter> cert;
  bool ok = false;
};

class RequestEngineHttps : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(identity.ok);
    caFile = temp.path() / "ca.pem";
    ASSERT_TRUE(identity.WritePem(caFile));
    server = std::make_unique<httplib::SSLServer>(identity.cert.get(), identity.key.get());
    ASSERT_TRUE(server->is_valid());
    server->Get("/platform/secure.asp", [this](const httplib::Request& request, httplib::Response& response) {
      {
        std::lock_guard guard(mutex);
        cookies.push_back(request.get_header_value("Cookie"));
        remotePorts.push_back(request.remote_port);
      }
      response.set_header("Set-Cookie", "tls=1; path=/; secure");
      response.set_content("secure page", "text/html");
    });
    port = server->bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    listener = std::thread([this] { server->listen_after_bind(); });
    for (int i = 0; i < 500 && !server->is_running(); ++i) std::this_thread::sleep_for(2ms);
  }

  void TearDown() override {
    if (server) server->stop();
    if (listener.joinable()) listener.join();
  }

  std::string Url() const { return "https://127.0.0.1:" + std::to_string(port) + "/platform/secure.asp"; }

  testing::TempDir temp;
  SelfSigned identity;
  std::filesystem::path caFile;
  std::unique_ptr<httplib::SSLServer> server;
  std::thread listener;
  int port = 0;
  std::mutex mutex;
  std::vector<std::string> cookies;
  std::vector<int> remotePorts;
};

TEST_F(RequestEngineHttps, TrustedCertificateWorksWithCookiesOnOneKeptAliveConnection) {
  RequestOptions options;
  options.timeout = 3000ms;
  options.caInfoFile = caFile.string();
  RequestEngine engine(options);
  EXPECT_EQ(engine.HttpRequest(Url()), "secure page");
  EXPECT_EQ(engine.HttpRequest(Url()), "secure page");
  std::lock_guard guard(mutex);
  ASSERT_EQ(cookies.size(), 2u);
  EXPECT_EQ(cookies[0], "");
  EXPECT_EQ(cookies[1], "tls=1");
  EXPECT_EQ(remotePorts[0], remotePorts[1]);
}

TEST_F(RequestEngineHttps, CertificateNobodyVouchesForFailsTheCall) {
  RequestOptions options;
  options.timeout = 3000ms;  // the system's certificate store does not know our test certificate
  RequestEngine engine(options);
  EXPECT_EQ(engine.HttpRequest(Url()), "");
  // A failure of the platform's side, said as such: the back-off and its log line follow.
  const HttpResult result = engine.Send(Url());
  EXPECT_EQ(result.failure, TransferFailure::Tls) << result.detail;
  EXPECT_TRUE(result.PlatformFailed());
  std::lock_guard guard(mutex);
  EXPECT_TRUE(cookies.empty());
}

}  // namespace
}  // namespace velkor::http
