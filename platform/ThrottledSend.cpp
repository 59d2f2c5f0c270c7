// SPDX-License-Identifier: MIT
#include "ThrottledSend.h"

#include "platform/PlatformMarkers.h"

namespace velkor::platform {

std::optional<http::HttpResult> SendUntilNotThrottled(const SendOnce& send, const ThrottleWait& wait,
                                                      FailureBackOff& backOff, AfterFailure afterFailure,
                                                      const std::stop_token& stop) {
  std::optional<http::HttpResult> kept;
  for (;;) {
    // The stop is checked before each send. It returns the last kept result, or nothing if no send
    // has happened yet.
    if (stop.stop_requested()) return kept;
    std::optional<http::HttpResult> result = backOff.Send(send, stop);
    // When the back-off gives nothing or the request was not sent, the previous kept result is
    // returned instead of this one.
    if (!result || result->failure == http::TransferFailure::NotSent) return kept;
    kept = std::move(result);
    if (kept->failure == http::TransferFailure::Stopped) return kept;
    // A throttle page is followed by the wait and another send, with no limit on the number of
    // rounds.
    if (IsThrottled(kept->body)) {
      wait();
      continue;
    }
    // A platform failure is sent again only under TryAgain. Under Return it comes back to the
    // caller.
    if (kept->PlatformFailed() && afterFailure == AfterFailure::TryAgain) continue;
    return kept;
  }
}

}  // namespace velkor::platform
