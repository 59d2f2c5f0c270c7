// SPDX-License-Identifier: MIT
#include "ListPacing.h"

#include <utility>

namespace velkor::grabbing {
namespace {

// Keeps the base class's zero wait and empty poll hooks, so list requests go back to back; only
// the throttle pause is fixed when the pacing is built.
class SmartPacing final : public ListPacing {
 public:
  explicit SmartPacing(std::chrono::milliseconds pause) : m_pause(pause) {}
  [[nodiscard]] std::chrono::milliseconds ThrottlePause() const override { return m_pause; }
  [[nodiscard]] bool SameZoneAfterThrottle() const override { return true; }

 private:
  std::chrono::milliseconds m_pause;
};

class FixedDelayPacing final : public ListPacing {
 public:
  FixedDelayPacing(std::chrono::milliseconds perSecond, DelaySeconds seconds)
      : m_perSecond(perSecond), m_seconds(std::move(seconds)) {}
  // Reads the user's seconds at every call, so a change made during a run applies from the next
  // throttle answer. For example, 3 seconds at 1000 ms per second gives 3000 ms; 0 or a negative
  // count gives no pause at all.
  [[nodiscard]] std::chrono::milliseconds ThrottlePause() const override {
    const long long seconds = m_seconds();
    return seconds > 0 ? std::chrono::duration_cast<std::chrono::milliseconds>(m_perSecond * seconds)
                       : std::chrono::milliseconds(0);
  }
  // After a throttle answer under a fixed delay, the scan moves on to the next zone instead of
  // asking for the same one again.
  [[nodiscard]] bool SameZoneAfterThrottle() const override { return false; }

 private:
  std::chrono::milliseconds m_perSecond;
  DelaySeconds m_seconds;
};

// Forwards every learning hook to the AdaptivePacing it holds by reference, so `learned` must
// outlive this object, and what it learns stays there after the run.
class AdaptiveListPacing final : public ListPacing {
 public:
  AdaptiveListPacing(std::chrono::milliseconds pause, AdaptivePacing& learned) : m_pause(pause), m_learned(learned) {}
  [[nodiscard]] std::chrono::milliseconds WaitBeforePoll() const override { return m_learned.WaitBeforePoll(); }
  void PollSent() override { m_learned.PollSent(); }
  void PollAnswered(PollOutcome outcome) override { m_learned.PollAnswered(outcome); }
  [[nodiscard]] std::optional<PacingChange> TakeChange() override { return m_learned.TakeChange(); }
  [[nodiscard]] std::chrono::milliseconds Gap() const override { return m_learned.Gap(); }
  [[nodiscard]] double PollsPerSecond() const override { return m_learned.PollsPerSecond(); }
  [[nodiscard]] std::chrono::milliseconds ThrottlePause() const override { return m_pause; }
  [[nodiscard]] bool SameZoneAfterThrottle() const override { return true; }

 private:
  std::chrono::milliseconds m_pause;
  AdaptivePacing& m_learned;
};

}  // namespace

// `delaySeconds` is moved only into the fixed-delay pacing; the smart and adaptive kinds never use
// it.
std::unique_ptr<ListPacing> MakeListPacing(PacingKind kind, const PacingPauses& pauses, DelaySeconds delaySeconds,
                                           AdaptivePacing& learned) {
  switch (kind) {
    case PacingKind::FixedDelay:
      return std::make_unique<FixedDelayPacing>(pauses.perDelaySecond, std::move(delaySeconds));
    case PacingKind::Adaptive:
      return std::make_unique<AdaptiveListPacing>(pauses.throttlePause, learned);
    // Smart, and any value outside the three named kinds, falls through to the smart pacing below
    // the switch.
    case PacingKind::Smart:
      break;
  }
  return std::make_unique<SmartPacing>(pauses.throttlePause);
}

}  // namespace velkor::grabbing
