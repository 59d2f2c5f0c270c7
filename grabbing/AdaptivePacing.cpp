// SPDX-License-Identifier: MIT
#include "grabbing/AdaptivePacing.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "text/Encoding.h"

namespace velkor::grabbing {

namespace {

using Ms = std::chrono::duration<double, std::milli>;

// The first gap is seeded from the spacing the last polls had before the first throttle
// page; a spacing below a millisecond counts as one.
constexpr double kLeastSeedMs = 1.0;
// A run measures polling, not idling: a stop, a re-login or a long accept between two clean
// answers counts for at most the gap and this much more.
constexpr double kMostIdleMs = 1000.0;

std::chrono::milliseconds RoundUp(double ms) {
  return std::chrono::milliseconds(static_cast<long long>(std::ceil(ms - 1e-9)));
}

}  // namespace

AdaptivePacing::AdaptivePacing(Clock now, AdaptivePacingConstants constants)
    : m_now(std::move(now)), m_constants(constants) {}

std::chrono::milliseconds AdaptivePacing::WaitBeforePoll() const {
  if (m_gapMs <= 0 || !m_lastSent) return std::chrono::milliseconds(0);
  const double left = m_gapMs - Ms(m_now() - *m_lastSent).count();
  return left > 0 ? RoundUp(left) : std::chrono::milliseconds(0);
}

void AdaptivePacing::PollSent() {
  const TimePoint now = m_now();
  if (m_lastSent) m_spacings[m_spacingCount++ % m_spacings.size()] = Ms(now - *m_lastSent).count();
  m_lastSent = now;
}

double AdaptivePacing::RecentSpacing() const {
  // The median, so that one long stop among them does not make the seed a long one.
  const std::size_t count = std::min(m_spacingCount, m_spacings.size());
  if (count == 0) return 0;
  std::array<double, kSpacingsKept> sorted = m_spacings;
  std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(count));
  return count % 2 == 1 ? sorted[count / 2] : (sorted[count / 2 - 1] + sorted[count / 2]) / 2;
}

void AdaptivePacing::PollAnswered(PollOutcome outcome) {
  if (outcome == PollOutcome::Throttled) {
    Throttled();
  } else {
    Clean(m_now());
  }
}

void AdaptivePacing::Throttled() {
  // Throttle pages in a row say that the platform still blocks the session, not that the
  // gap was too short: only the first of a streak counts.
  if (m_streak++ > 0) return;
  const double base = m_gapMs > 0 ? m_gapMs : std::max(RecentSpacing(), kLeastSeedMs);
  const double factor = m_heldAStep ? m_constants.increase : m_constants.fastIncrease;
  const double ceiling = static_cast<double>(m_constants.ceiling.count());
  const double gap = std::min(base * factor, ceiling);
  // A step takes back a tenth of the increase; at the ceiling, where the increase is cut,
  // at least a tenth of what an ordinary increase to this gap would have been.
  m_stepMs = std::max(gap - base, gap - gap / m_constants.increase) / m_constants.stepsBack;
  m_gapMs = gap;
  m_heldAStep = false;
  m_runPolls = 0;
  m_runMs = 0;
}

void AdaptivePacing::Clean(TimePoint now) {
  if (m_streak > 0) {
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
  if (m_runPolls < m_constants.stepPolls || m_runMs < runMs) return;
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

std::string PacingLogLine(const PacingChange& change) {
  std::string line = "自适应刷新：间隔调整为 " + std::to_string(change.gap.count()) + " 毫秒";
  if (change.gap.count() > 0) {
    // to_chars: the decimal point stays a point whatever the locale the window sets.
    char rate[32];
    const auto end = std::to_chars(rate, rate + sizeof(rate), change.pollsPerSecond, std::chars_format::fixed, 1).ptr;
    line += "（约 " + std::string(rate, end) + " 次/秒）\r\n";
  } else {
    line += "（不限速）\r\n";
  }
  return text::Utf8ToGbk(line);
}

}  // namespace velkor::grabbing
