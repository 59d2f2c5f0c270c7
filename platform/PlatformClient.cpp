// SPDX-License-Identifier: MIT
#include "PlatformClient.h"

#include <algorithm>

#include "http/StoppablePause.h"

namespace velkor::platform {

PlatformClient::PlatformClient(http::RequestEngine& requests, std::string baseUrl, ExchangeFigures figures,
                               PlatformWatch& watch)
    : m_requests(requests), m_baseUrl(std::move(baseUrl)), m_figures(figures), m_watch(watch) {}

// No slash is added or removed, so a base ending in "/" gives "//platform/".
std::string PlatformClient::Url(std::string_view pathBelowPlatform) const {
  std::string url = m_baseUrl;
  url += "/platform/";
  url += pathBelowPlatform;
  return url;
}

void PlatformClient::Reset() {
  // Every step's spell and the pending pause are cleared without calling the watch, so a spell
  // still open from the last run is never reported as ended.
  m_spells = {};
  m_resumeAt = {};
  m_unreachable = false;
}

std::chrono::milliseconds PlatformClient::WaitForTurn(const std::stop_token& stop) {
  const Clock::time_point before = Clock::now();
  // A resume point already passed, including the default one, means no wait at all.
  if (m_resumeAt <= before) return std::chrono::milliseconds(0);
  // Rounding up keeps the pause from ending before m_resumeAt; the return value measures the real
  // wait, which a stop can shorten.
  http::StoppablePause(std::chrono::ceil<std::chrono::milliseconds>(m_resumeAt - before), stop);
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - before);
}

StepAnswer PlatformClient::Exchange(Step step, const PlatformRequest& request, const std::stop_token& stop) {
  StepAnswer answer;
  answer.waited = WaitForTurn(stop);  // after a stop the request engine sends nothing
  const bool decisive = IsDecisive(step);
  // A non-decisive step is cut after stallTimeout (10 s by default) without a byte; a decisive one
  // passes zero there and carries its decisive flag instead.
  const http::RequestControl control{stop, decisive, decisive ? std::chrono::milliseconds(0) : m_figures.stallTimeout};
  const std::string url = Url(request.path);
  answer.exchange = m_requests.Send(url, request.method, request.extraHeaders, request.body, control);
  // Nobody took the connection, so the request certainly never left: once more, at once.
  if (decisive && answer.exchange.failure == http::TransferFailure::Refused) {
    answer.exchange = m_requests.Send(url, request.method, request.extraHeaders, request.body, control);
  }
  // The reading and Record come after the retry, so a refused first attempt followed by a second
  // one counts only once.
  AnswerReading reading = ReadAnswer(step, answer.exchange);
  answer.reading = reading.reading;
  answer.reason = std::move(reading.reason);
  // The request's own throttle pause goes along, so a scan with its own pacing sets the pause
  // after a throttle answer.
  Record(step, answer.exchange, {answer.reading, answer.reason}, request.throttlePause);
  return answer;
}

// Taking the later point keeps a short pause from cutting a longer one already pending.
void PlatformClient::PauseUntil(Clock::time_point until) { m_resumeAt = std::max(m_resumeAt, until); }

void PlatformClient::Record(Step step, const http::HttpResult& result, const AnswerReading& reading,
                            std::optional<std::chrono::milliseconds> throttlePause) {
  const Clock::time_point now = Clock::now();
  // Unreachable is reported once per outage; m_unreachableSince gives the length that Reachable
  // reports once a later exchange is answered.
  if (result.PlatformUnreachable()) {
    if (!m_unreachable) {
      m_unreachable = true;
      m_unreachableSince = now;
      m_watch.Unreachable(reading.reason);
    }
  } else if (result.Answered() && m_unreachable) {
    m_unreachable = false;
    m_watch.Reachable(std::chrono::duration_cast<std::chrono::milliseconds>(now - m_unreachableSince));
  }

  Spell& spell = m_spells[StepIndex(step)];
  switch (reading.reading) {
    // A stop changes no spell and sets no pause.
    case Reading::Stopped:
      return;
    case Reading::Failure:
      if (!spell.failing) {
        spell.failing = true;
        spell.downSince = now;
        spell.failurePause = m_figures.backOff.first;
        m_watch.StepFailing(step, reading.reason, spell.failurePause);
      } else {
        // With the default figures the pauses run 500 ms, then 1, 2, 4, 8 and 16 s, and 30 s from
        // the seventh failure in a row on.
        spell.failurePause = std::min(spell.failurePause * 2, m_figures.backOff.ceiling);
      }
      PauseUntil(now + spell.failurePause);
      return;
    case Reading::SlowDown:
    case Reading::Expected:
      break;
  }
  // An answer the step understands ends its spell of failures.
  if (spell.failing) {
    spell.failing = false;
    m_watch.StepAnswering(step, std::chrono::duration_cast<std::chrono::milliseconds>(now - spell.downSince));
  }
  // An expected answer ends a 429/503 spell silently and sets no pause; a throttle reading falls
  // through to the pause below.
  if (reading.reading == Reading::Expected) {
    spell.slowed = false;
    return;
  }
  std::chrono::milliseconds pause = throttlePause.value_or(m_figures.throttlePause);
  // The throttle page is the platform's pacing and keeps its pause; 429 and 503 in a row
  // come from a server that keeps refusing, and are asked ever less often (also when the
  // pacing names no pause at all).
  if (result.status == 429 || result.status == 503) {
    if (!spell.slowed) {
      spell.slowed = true;
      spell.slowPause = std::max(pause, m_figures.backOff.first);
      m_watch.StepSlowedDown(step, reading.reason, spell.slowPause);
    } else {
      // Doubles up to the ceiling, never below the current throttle pause. Example: default 2 s
      // throttle, first 429 gives max(2 s, 500 ms) = 2 s, then 4, 8, 16 and 30 s.
      spell.slowPause = std::max(std::min(spell.slowPause * 2, m_figures.backOff.ceiling), pause);
    }
    pause = spell.slowPause;
  }
  // A throttle page with another status waits just the request's own or the default pause, with no
  // doubling and no watch call.
  PauseUntil(now + pause);
}

}  // namespace velkor::platform
