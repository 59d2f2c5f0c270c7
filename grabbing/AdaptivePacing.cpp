// SPDX-License-Identifier: MIT
#include "grabbing/AdaptivePacing.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "text/Encoding.h"

namespace velkor::grabbing {

namespace {

using Ms = std::chrono::duration<double, std::milli>;

// A run measures polling, not idling: a stop, a re-login or a long accept between two clean
// answers counts for at most the gap and this much more.
constexpr double kMostIdleMs = 1000.0;

std::chrono::milliseconds RoundUp(double ms) {
  return std::chrono::milliseconds(static_cast<long long>(std::ceil(ms - 1e-9)));
}

std::string GapAndRate(std::chrono::milliseconds gap, double pollsPerSecond) {
  std::string text = std::to_string(gap.count()) + " 毫秒";
  if (gap.count() <= 0) return text + "（不限速）";
  // to_chars: the decimal point stays a point whatever the locale the window sets.
  char rate[32];
  const auto end = std::to_chars(rate, rate + sizeof(rate), pollsPerSecond, std::chars_format::fixed, 1).ptr;
  return text + "（约 " + std::string(rate, end) + " 次/秒）";
}

}  // namespace

AdaptivePacing::AdaptivePacing(Clock now, AdaptivePacingConstants constants)
    : m_now(std::move(now)), m_constants(constants) {}

void AdaptivePacing::StartFrom(const LearnedPace& pace, StartingGap trust) {
  const double ceiling = static_cast<double>(m_constants.ceiling.count());
  SetGap(std::clamp(static_cast<double>(pace.gap.count()), 0.0, ceiling));
  m_heldAStep = m_gapMs > 0;  // it held in the run that learned it
  m_probeDown = m_gapMs > 0 && trust == StartingGap::ProbeDown;
  m_learning = false;
  m_streak = 0;
  m_lastStreak = std::max(pace.streak, 1);  // a platform that blocked long is probed as rarely as before
  m_reported = Gap();                       // the caller says where the gap came from; the log needs no line of its own
}

LearnedPace AdaptivePacing::Learned() const { return {Gap(), m_lastStreak}; }

std::chrono::milliseconds AdaptivePacing::WaitBeforePoll() const {
  if (m_gapMs <= 0 || !m_lastSent) return std::chrono::milliseconds(0);
  const double left = m_gapMs - Ms(m_now() - *m_lastSent).count();
  return left > 0 ? RoundUp(left) : std::chrono::milliseconds(0);
}

void AdaptivePacing::PollSent() {
  const TimePoint now = m_now();
  // After a quiet time (a stop, a re-login, a long accept) the polls before it say nothing
  // of the rate the platform lets through now.
  if (m_lastSent && Ms(now - *m_lastSent).count() > m_gapMs + kMostIdleMs) m_sentCount = 0;
  m_sent[m_sentCount++ % kSentKept] = now;
  m_lastSent = now;
}

void AdaptivePacing::PollAnswered(PollOutcome outcome) {
  if (outcome == PollOutcome::Throttled) {
    Throttled();
  } else {
    Clean(m_now());
  }
}

void AdaptivePacing::Throttled() {
  if (m_lastSent) m_lastRefusedSent = *m_lastSent;
  // Throttle pages in a row say that the platform still blocks the session, not that the
  // gap was too short: only the first of a streak counts.
  if (m_streak++ > 0) return;
  m_probeDown = false;
  if (m_gapMs <= 0) {
    FirstGap();
  } else {
    const double factor = m_heldAStep ? m_constants.increase : m_constants.fastIncrease;
    const double base = m_gapMs;
    const double gap = std::min(base * factor, static_cast<double>(m_constants.ceiling.count()));
    // A step takes back a tenth of the increase; at the ceiling, where the increase is cut,
    // at least a tenth of what an ordinary increase to this gap would have been.
    m_gapMs = gap;
    m_stepMs = std::max(gap - base, gap - gap / m_constants.increase) / m_constants.stepsBack;
  }
  m_heldAStep = false;
  m_runPolls = 0;
  m_runMs = 0;
  m_sentCount = 0;
}

void AdaptivePacing::FirstGap() {
  // The throttled poll is the newest one kept; the ones before it were let through.
  const std::size_t kept = std::min(m_sentCount, kSentKept);
  m_learning = false;
  if (kept < 2) return;  // nothing was let through lately: nothing to learn from yet
  const TimePoint refused = m_sent[(m_sentCount - 1) % kSentKept];
  std::size_t lastStretch = 0;
  for (std::size_t back = 2; back <= kept; ++back) {
    const TimePoint sent = m_sent[(m_sentCount - back) % kSentKept];
    if (refused - sent < m_constants.rateWindow) ++lastStretch;
    m_learnFrom = sent;
  }
  m_learnPolls = kept - 1;
  if (lastStretch == 0) return;  // the refused poll came after a quiet second: no rate to keep
  m_learning = true;
  const double window = static_cast<double>(m_constants.rateWindow.count());
  SetGap(std::min(m_constants.margin * window / static_cast<double>(lastStretch),
                  static_cast<double>(m_constants.ceiling.count())));
}

void AdaptivePacing::LearnFromStreak() {
  // The platform still refused the last page of the streak, so its memory reached back to
  // the run that tripped it: that run's polls over that time are what it allows at most.
  const double remembered = Ms(m_lastRefusedSent - m_learnFrom).count();
  const double gap = std::min(m_constants.margin * remembered / static_cast<double>(m_learnPolls),
                              static_cast<double>(m_constants.streakCeiling.count()));
  if (gap > m_gapMs) SetGap(gap);
}

void AdaptivePacing::SetGap(double gapMs) {
  m_gapMs = gapMs;
  m_stepMs = (gapMs - gapMs / m_constants.increase) / m_constants.stepsBack;
}

void AdaptivePacing::Clean(TimePoint now) {
  if (m_streak > 0) {
    if (m_learning && m_streak > 1) LearnFromStreak();
    m_learning = false;
    m_lastStreak = m_streak;
    m_streak = 0;
    m_runPolls = 0;
    m_runMs = 0;
  } else if (m_lastClean) {
    m_runMs += std::min(Ms(now - *m_lastClean).count(), m_gapMs + kMostIdleMs);
  }
  m_lastClean = now;
  if (m_gapMs <= 0) return;
  ++m_runPolls;
  const double runMs = static_cast<double>(m_constants.stepTime.count()) * m_lastStreak;
  if (m_runPolls < m_constants.stepPolls || (!m_probeDown && m_runMs < runMs)) return;
  m_gapMs = std::max(m_gapMs - m_stepMs, 0.0);
  m_heldAStep = true;
  m_runPolls = 0;
  m_runMs = 0;
}

std::chrono::milliseconds AdaptivePacing::Gap() const { return RoundUp(m_gapMs); }

double AdaptivePacing::PollsPerSecond() const {
  const auto gap = Gap();
  return gap.count() > 0 ? 1000.0 / static_cast<double>(gap.count()) : 0.0;
}

std::optional<PacingChange> AdaptivePacing::TakeChange() {
  const auto gap = Gap();
  const double moved = std::abs(static_cast<double>((gap - m_reported).count()));
  const bool worthALine = m_reported.count() == 0
                              ? gap.count() > 0
                              : moved > m_constants.reportedChange * static_cast<double>(m_reported.count());
  if (!worthALine) return std::nullopt;
  m_reported = gap;
  return PacingChange{gap, PollsPerSecond()};
}

std::string GapText(std::chrono::milliseconds gap) {
  return GapAndRate(gap, gap.count() > 0 ? 1000.0 / static_cast<double>(gap.count()) : 0.0);
}

std::string PacingLogLine(const PacingChange& change) {
  return text::Utf8ToGbk("自适应刷新：间隔调整为 " + GapAndRate(change.gap, change.pollsPerSecond) + "\r\n");
}

}  // namespace velkor::grabbing
