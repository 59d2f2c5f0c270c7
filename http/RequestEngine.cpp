// SPDX-License-Identifier: MIT
#include "RequestEngine.h"

// Placeholder until the libcurl engine lands: every call fails as an unreachable
// platform would.
namespace velkor::http {

struct RequestEngine::Impl {
  RequestOptions options;
};

RequestEngine::RequestEngine(RequestOptions options) : m_impl(std::make_unique<Impl>(Impl{options})) {}
RequestEngine::~RequestEngine() = default;

std::string RequestEngine::HttpRequest(const std::string&, const std::string&, const std::string&,
                                       const std::string&) {
  return {};
}

void RequestEngine::ResetCookieSession() {}
void RequestEngine::DeleteStoredCookies() {}

}  // namespace velkor::http
