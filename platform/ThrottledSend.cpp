// SPDX-License-Identifier: MIT
#include "ThrottledSend.h"

#include "platform/PlatformMarkers.h"

namespace velkor::platform {

std::optional<std::string> SendUntilNotThrottled(const SendOnce& send, const ThrottleWait& wait,
                                                 const std::stop_token& stop) {
  std::optional<std::string> reply;
  for (;;) {
    if (stop.stop_requested()) return reply;
    reply = send();
    if (!IsThrottled(*reply)) return reply;
    wait();
  }
}

}  // namespace velkor::platform
