// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "http/RequestEngine.h"
#include "http/StopFlag.h"
#include "platform/Window.h"

namespace velkor::platform {

// Pauses of the work; the program uses the platform's figures, tests shrink them.
struct Pacing {
  int throttlePauseMs = 2000;   // after a throttled answer (login, smart pacing, accept)
  int msPerDelaySecond = 1000;  // one second of 编辑框_延迟 in the fixed-delay waits
  int idlePassPauseMs = 50;     // a scan pass that had nothing to fetch
};

// What every step of the work talks to: the window, the platform, the stop flag.
struct WorkContext {
  Window& window;
  http::RequestEngine& requests;
  std::string baseUrl;  // PlatformBaseUrl: scheme and host, no trailing "/"
  StopFlag& stop;
  Pacing pacing;

  // PlatformBaseUrl, "/platform/" and the given path below it.
  [[nodiscard]] std::string PlatformUrl(std::string_view pathBelowPlatform) const {
    std::string url = baseUrl;
    url += "/platform/";
    url += pathBelowPlatform;
    return url;
  }
  [[nodiscard]] bool Stopped() const { return stop.load() == 1; }
};

}  // namespace velkor::platform
