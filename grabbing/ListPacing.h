// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "grabbing/AdaptivePacing.h"

namespace velkor::grabbing {

// How the scan paces its list requests, chosen once at Start:
// - smart: back to back; after a throttle answer the 2 s pause, then the same zone again;
// - fixed delay: back to back; after a throttle answer the delay of Settings::delaySeconds
//   (read at each use), then the next zone;
// - adaptive: a learned gap between the starts of two polls; after a throttle answer the
//   2 s pause, then the same zone again.
// The accept request uses the same pause after a throttle answer. The pause itself is taken
// by the platform client before the next request; the pacing says how long.
class ListPacing {
 public:
  virtual ~ListPacing() = default;

  // The wait before the next list request, beyond any pause a throttle answer left.
  [[nodiscard]] virtual std::chrono::milliseconds WaitBeforePoll() const { return std::chrono::milliseconds(0); }
  // A list request is being sent now, and how it was answered (a throttle answer, or a page).
  virtual void PollSent() {}
  virtual void PollAnswered(PollOutcome) {}
  // A change of the learned gap worth a line, once.
  [[nodiscard]] virtual std::optional<PacingChange> TakeChange() { return std::nullopt; }
  // The learned gap and the rate it allows, for the statistics; zero for the other pacings.
  [[nodiscard]] virtual std::chrono::milliseconds Gap() const { return std::chrono::milliseconds(0); }
  [[nodiscard]] virtual double PollsPerSecond() const { return 0; }

  // The pause after a throttle answer.
  [[nodiscard]] virtual std::chrono::milliseconds ThrottlePause() const = 0;
  // After a throttle answer: ask for the same zone again (true), or go on with the next.
  [[nodiscard]] virtual bool SameZoneAfterThrottle() const = 0;
};

enum class PacingKind { Smart, FixedDelay, Adaptive };

// The pauses the pacings name; the program uses the platform's figures, tests shrink them.
struct PacingPauses {
  std::chrono::milliseconds throttlePause{2000};   // after a throttle answer (smart, adaptive)
  std::chrono::milliseconds perDelaySecond{1000};  // one second of the fixed delay
};

// The fixed delay's seconds as the user has them now (an hour at most).
using DelaySeconds = std::function<long long()>;

// The pacing of a run. The adaptive one learns into `learned`, which outlives the run, so
// that the next start keeps what it learned.
[[nodiscard]] std::unique_ptr<ListPacing> MakeListPacing(PacingKind kind, const PacingPauses& pauses,
                                                         DelaySeconds delaySeconds, AdaptivePacing& learned);

}  // namespace velkor::grabbing
