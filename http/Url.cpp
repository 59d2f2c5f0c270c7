// SPDX-License-Identifier: MIT
#include "Url.h"

#include <climits>

#include "text/GbkText.h"

namespace velkor::http {
namespace {

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";

bool IsHttps(std::string_view url) { return text::find(url, kHttps) != text::kNotFound; }

}  // namespace

std::string UrlHost(std::string_view url, bool keepPort) {
  std::size_t begin = 0;
  if (const int at = text::find(url, kHttp); at != text::kNotFound) {
    begin = static_cast<std::size_t>(at - 1) + kHttp.size();
  } else if (const int ats = text::find(url, kHttps); ats != text::kNotFound) {
    begin = static_cast<std::size_t>(ats - 1) + kHttps.size();
  }
  std::string_view host = url.substr(begin);
  // Only a '/' ends the host, so "a.com?q" keeps "?q".
  if (const auto slash = host.find('/'); slash != std::string_view::npos) host = host.substr(0, slash);
  if (!keepPort) {
    if (const auto colon = host.find(':'); colon != std::string_view::npos) host = host.substr(0, colon);
  }
  std::string lower(host);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return lower;
}

int UrlPort(std::string_view url) {
  const std::string host = UrlHost(url, true);
  const auto colon = host.find(':');
  // The default port comes from the scheme test above.
  if (colon == std::string::npos) return IsHttps(url) ? 443 : 80;
  long long port = 0;
  // Digits are read up to the first non-digit, so ":8080x" gives 8080 and a bare ":" gives 0; a
  // run past INT_MAX returns INT_MAX.
  for (std::size_t i = colon + 1; i < host.size() && host[i] >= '0' && host[i] <= '9'; ++i) {
    port = port * 10 + (host[i] - '0');
    if (port > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(port);
}

std::string UrlPath(std::string_view url) {
  const std::string host = UrlHost(url, false);
  const int at = text::find(url, host, 1, true);
  if (at == text::kNotFound) return "/";
  const auto slash = url.find('/', static_cast<std::size_t>(at - 1));
  if (slash == std::string_view::npos) return "/";
  return std::string(url.substr(slash));
}

}  // namespace velkor::http
