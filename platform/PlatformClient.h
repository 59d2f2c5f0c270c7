// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "http/HttpResult.h"
#include "http/RequestEngine.h"
#include "platform/AnswerReading.h"
#include "platform/Step.h"

namespace velkor::platform {

// The pauses after the platform failed: the first one, doubled after every failure in a
// row, never longer than the ceiling (which also bounds 429 and 503 in a row).
struct BackOffFigures {
  std::chrono::milliseconds first{500};
  std::chrono::milliseconds ceiling{30000};
};

// The pauses and time-outs of the exchanges; the program uses these figures, tests shrink them.
struct ExchangeFigures {
  BackOffFigures backOff;
  std::chrono::milliseconds throttlePause{2000};  // after a throttle answer, unless the request names its own
  std::chrono::milliseconds stallTimeout{10000};  // no byte for this long ends a request that decides nothing
};

// One request of a step, below "/platform/".
struct PlatformRequest {
  std::string path;  // below "/platform/", as the page gave it
  std::string method = "GET";
  std::string extraHeaders;
  std::string body;
  // The pause after a throttle answer to this request; nothing: the figures' throttlePause.
  // The scan's pacing names its own (the fixed delay, which may be none).
  std::optional<std::chrono::milliseconds> throttlePause;
};

// What one exchange brought, read for its step.
struct StepAnswer {
  Reading reading = Reading::Stopped;
  std::string reason;             // GBK, for SlowDown and Failure
  http::HttpResult exchange;      // as the request engine saw it
  std::chrono::milliseconds waited{0};  // the pause waited before sending (a throttle answer or failure before)

  [[nodiscard]] bool expected() const { return reading == Reading::Expected; }
  // Nothing went out: the stop came during the pause, or the connection was never made.
  [[nodiscard]] bool neverLeft() const { return !exchange.MayHaveLeft(); }
};

// Told what the exchanges found, once per spell: the front end's log lines and events.
class PlatformWatch {
 public:
  virtual ~PlatformWatch() = default;
  // The first failure of a step's spell, its reason (GBK) and the pause before the next request.
  virtual void StepFailing(Step step, const std::string& reason, std::chrono::milliseconds pause) = 0;
  // The step's first usable answer after a spell of failures, and how long the spell lasted.
  virtual void StepAnswering(Step step, std::chrono::milliseconds downFor) = 0;
  // The first 429 or 503 of a step's spell: the platform asks to slow down.
  virtual void StepSlowedDown(Step step, const std::string& reason, std::chrono::milliseconds pause) = 0;
  // Nothing came back from the platform (no answer, or a server error), the first time since it
  // last answered; and its first answer after that.
  virtual void Unreachable(const std::string& reason) = 0;
  virtual void Reachable(std::chrono::milliseconds downFor) = 0;
};

// The platform as the engine reaches it: every request to the platform goes through
// Exchange, which knows the step it serves, classifies the answer for that step, and keeps
// the platform from being hammered. A failure (no answer, a status the step does not take,
// a page it does not know) starts or lengthens the step's spell: the next request of any
// step waits 0.5 s, doubling with every failure in a row up to 30 s, and the spell is said
// once when it begins and once when it ends. A throttle answer (the throttle page, 429,
// 503) makes the next request wait the throttle pause; 429 and 503 in a row double it up to
// 30 s, and are said once per spell. A request that decides something (an accept, a payment
// confirmation) is never repeated on its own, except once at once when its connection could
// not even be made. Used by the work thread alone.
class PlatformClient {
 public:
  using Clock = std::chrono::steady_clock;

  PlatformClient(http::RequestEngine& requests, std::string baseUrl, ExchangeFigures figures, PlatformWatch& watch);

  // Waits out the pause the last failure or throttle answer left (a stop ends the wait and
  // sends nothing), sends the request, and reads the answer for the step.
  [[nodiscard]] StepAnswer Exchange(Step step, const PlatformRequest& request, const std::stop_token& stop);

  // Waits out that pause now (a stop ends it); returns how long it waited. A caller with a
  // wait of its own to add (the adaptive pacing's gap) takes the pause first.
  std::chrono::milliseconds WaitForTurn(const std::stop_token& stop);

  // PlatformBaseUrl, "/platform/" and the given path below it.
  [[nodiscard]] std::string Url(std::string_view pathBelowPlatform) const;
  [[nodiscard]] const std::string& baseUrl() const { return m_baseUrl; }

  // The two ways of emptying the cookie store (any thread).
  void ResetCookieSession() { m_requests.ResetCookieSession(); }
  void DeleteStoredCookies() { m_requests.DeleteStoredCookies(); }

  // A new start: the spells and pauses of an earlier run are forgotten without a word.
  void Reset();

  [[nodiscard]] const ExchangeFigures& figures() const { return m_figures; }

 private:
  struct Spell {
    bool failing = false;
    std::chrono::milliseconds failurePause{0};
    Clock::time_point downSince{};
    bool slowed = false;  // in a spell of 429/503
    std::chrono::milliseconds slowPause{0};
  };

  void Record(Step step, const http::HttpResult& result, const AnswerReading& reading,
              std::optional<std::chrono::milliseconds> throttlePause);
  void PauseUntil(Clock::time_point until);

  http::RequestEngine& m_requests;
  std::string m_baseUrl;
  ExchangeFigures m_figures;
  PlatformWatch& m_watch;
  std::array<Spell, kSteps.size()> m_spells{};
  Clock::time_point m_resumeAt{};
  bool m_unreachable = false;
  Clock::time_point m_unreachableSince{};
};

}  // namespace velkor::platform
