// SPDX-License-Identifier: MIT
#include "tools/fake-platform/ThrottleModel.h"

#include <charconv>
#include <cmath>

namespace velkor::fake {

namespace {

// Beyond this many sessions the ones with nothing left to remember are dropped.
constexpr std::size_t kSessionsKept = 256;

// Digits with at most one decimal point, nothing else: no sign, exponent, "inf" or blanks.
bool PlainDecimal(std::string_view text) {
  bool digit = false;
  bool point = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

}  // namespace

std::optional<std::chrono::milliseconds> ParseSeconds(std::string_view text) {
  if (!PlainDecimal(text)) return std::nullopt;
  double seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error != std::errc() || end != text.data() + text.size() || seconds > 86400.0) return std::nullopt;
  return std::chrono::milliseconds(std::llround(seconds * 1000.0));
}

std::optional<ThrottleLimit> ParseThrottleLimit(std::string_view text) {
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view count = text.substr(0, slash);
  int requests = 0;
  const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), requests);
  if (count.empty() || count.front() == '-' || error != std::errc() || end != count.data() + count.size() ||
      requests < 1) {
    return std::nullopt;
  }
  const auto window = ParseSeconds(text.substr(slash + 1));
  if (!window || window->count() <= 0) return std::nullopt;
  return ThrottleLimit{requests, *window, {}};
}

void ThrottleModel::SetLimit(ThrottleLimit limit) {
  m_limit = limit;
  m_sessions.clear();
}

bool ThrottleModel::Throttles(const std::string& session, bool listRequest, TimePoint now) {
  if (!m_limit.enabled()) return false;
  if (m_sessions.size() > kSessionsKept) ForgetIdleSessions(now);
  Session& s = m_sessions[session];
  const bool inPenalty = now < s.penaltyUntil;
  if (!listRequest) return inPenalty;

  // The window holds the requests of the last W, the one W ago no longer.
  while (!s.hits.empty() && s.hits.front() <= now - m_limit.window) s.hits.pop_front();
  s.hits.push_back(now);
  // Only whether more than N are in the window matters, so the oldest beyond N + 1 can go.
  while (s.hits.size() > static_cast<std::size_t>(m_limit.requests) + 1) s.hits.pop_front();
  if (inPenalty) return true;
  if (s.hits.size() <= static_cast<std::size_t>(m_limit.requests)) return false;
  if (m_limit.penalty.count() > 0) s.penaltyUntil = now + m_limit.penalty;
  return true;
}

void ThrottleModel::ForgetIdleSessions(TimePoint now) {
  std::erase_if(m_sessions, [&](const auto& entry) {
    const Session& s = entry.second;
    return now >= s.penaltyUntil && (s.hits.empty() || s.hits.back() <= now - m_limit.window);
  });
}

}  // namespace velkor::fake
