// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The platform's rate limit as the fake platform plays it: a session that asks for more
// than `requests` list pages within `window` gets the throttle page, and with a penalty every
// request of that session gets it for a while after. Pure: the caller gives the time, so a
// simulation can run it in virtual time.
namespace velkor::fake {

struct ThrottleLimit {
  int requests = 0;                      // N: list requests a session may make within the window; 0 = off
  std::chrono::milliseconds window{0};   // W
  std::chrono::milliseconds penalty{0};  // after the limit is passed, every request of the session is refused this long

  [[nodiscard]] bool enabled() const { return requests > 0 && window.count() > 0; }
  bool operator==(const ThrottleLimit&) const = default;
};

// "N/W": N requests within W seconds, e.g. "10/1", "30/3", "5/0.5". Nothing else is accepted.
[[nodiscard]] std::optional<ThrottleLimit> ParseThrottleLimit(std::string_view text);
// A number of seconds ("10", "2.5") as milliseconds; negative or malformed text gives nothing.
[[nodiscard]] std::optional<std::chrono::milliseconds> ParseSeconds(std::string_view text);

class ThrottleModel {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  explicit ThrottleModel(ThrottleLimit limit = {}) : m_limit(limit) {}

  // A new limit forgets what every session asked before.
  void SetLimit(ThrottleLimit limit);
  [[nodiscard]] const ThrottleLimit& limit() const { return m_limit; }

  // One request of `session` arriving at `now`; true when it gets the throttle page. Every
  // list request counts, the refused ones too: the platform counts what it is asked, not
  // what it serves. Calls come in the order of their times.
  [[nodiscard]] bool Throttles(const std::string& session, bool listRequest, TimePoint now);

 private:
  struct Session {
    std::deque<TimePoint> hits;  // the latest list requests, at most requests + 1 of them
    TimePoint penaltyUntil{};
  };
  void ForgetIdleSessions(TimePoint now);

  ThrottleLimit m_limit;
  std::map<std::string, Session> m_sessions;
};

}  // namespace velkor::fake
