// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "http/RequestEngine.h"

namespace velkor::platform {

// The remote platform as the engine reaches it: the request engine with its cookie store,
// and the platform's scheme and host (PlatformBaseUrl, no trailing "/").
struct PlatformClient {
  http::RequestEngine& requests;
  std::string baseUrl;

  // PlatformBaseUrl, "/platform/" and the given path below it.
  [[nodiscard]] std::string Url(std::string_view pathBelowPlatform) const {
    std::string url = baseUrl;
    url += "/platform/";
    url += pathBelowPlatform;
    return url;
  }
};

}  // namespace velkor::platform
