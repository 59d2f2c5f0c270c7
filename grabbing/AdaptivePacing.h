// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// The adaptive pacing of the scan loop: it learns how fast the platform lets a session
// poll and keeps the polls just under that rate, because every throttle page costs a pause
// in which new tasks go unseen.
//
// Before any throttle page it asks for no wait at all (back to back, as the smart pacing).
// After one, the caller still makes its pause; from then on the polls keep a gap between
// their starts, found by AIMD:
// - the first throttle page sets it from the polls sent in the second before it: the
//   platform let that many through, so 1 s over their number, a fifth more, keeps every
//   later second under the same count (a second is the usual unit of a rate limit);
// - when that page begins a streak (the platform still refuses after the pause), its
//   memory is longer than the pause: the gap grows to the time from the first poll of the
//   run that tripped it to the last refused one, over that run's polls, a fifth more; but
//   to 120 ms at most, since a penalty after a short window looks just the same, and a gap
//   that long still catches nearly every task while one too short is met by the next
//   throttle page;
// - a throttle page after clean polls multiplies the gap by 1.5 (by 2 when the gap did not
//   hold for a single step: far too short);
// - a run of clean polls takes a tenth of the last increase off again (a gap learned from
//   the history counts as one reached by a x1.5 increase). A run is at least 20 polls and
//   8 s times the length of the last streak of throttle pages, so a platform that punishes
//   with a longer block is probed more rarely.
// Floor 0, ceiling 2 s. Throttle pages in a row (the platform still blocking after the
// pause) do not multiply again.
//
// Why these figures: the way back down takes 10 runs of 8 s, so the gap touches the limit
// and costs one throttle page (and one pause) about every 85 s; in between it averages 1.25
// times the limit's W/N, so a task waits about 0.6 W/N for the next poll. The margin and
// the 120 ms were chosen on bench/pacing_sim, runs counted from their first poll.
//
// What a run learned (Learned: the gap and the last streak's length) can start the next
// one (StartFrom) instead of back to back: a fresh gap is kept as if learned in this run;
// an old one is only a starting point, stepped down after every 20 clean polls, with no
// minimum time, until the platform throttles; AIMD as above from then on.
//
// The object outlives logins: the engine keeps one for the whole run of the program, and a
// re-login does not reset what it learned. It is not locked: the work thread alone uses it,
// and hands its figures (Gap, PollsPerSecond) to the statistics from there.
//
// When the gap has moved by more than a fifth since it was last reported, TakeChange()
// returns it once, and the engine writes one line to the activity log, PacingLogLine():
//     "自适应刷新：间隔调整为 120 毫秒（约 8.3 次/秒）\r\n"
//     "自适应刷新：间隔调整为 0 毫秒（不限速）\r\n"   (the gap is back to none)
//
// Use in the scan loop, per fetch of a list page:
//     StoppablePause(pacing.WaitBeforePoll().count(), stop);
//     pacing.PollSent();
//     page = fetch ...;
//     pacing.PollAnswered(IsThrottled(page) ? PollOutcome::Throttled : PollOutcome::Clean);
//     if (auto change = pacing.TakeChange()) AppendLog(PacingLogLine(*change), ...);
//     if throttled: StoppablePause(2000 ms), fetch the zone again.
namespace velkor::grabbing {

enum class PollOutcome { Clean, Throttled };

// How far a remembered gap is trusted.
enum class StartingGap {
  Learned,    // learned lately: the gap this run keeps, as if it had learned it itself
  ProbeDown,  // learned long ago: a starting point, stepped down until the platform throttles
};

// What the pacing learned of a platform's limit, kept for the next run.
struct LearnedPace {
  std::chrono::milliseconds gap{0};
  int streak = 1;  // the length of the last streak of throttle pages: how long the platform blocks

  bool operator==(const LearnedPace&) const = default;
};

struct AdaptivePacingConstants {
  double increase = 1.5;                         // after a throttle page that ends a run in which the gap held
  double fastIncrease = 2.0;                     // after one before the gap held a single step
  int stepsBack = 10;                            // the increase is taken back in this many steps
  int stepPolls = 20;                            // a run is at least this many clean polls ...
  std::chrono::milliseconds stepTime{8000};      // ... and at least this long (times the last streak's length)
  std::chrono::milliseconds ceiling{2000};       // the gap never grows beyond this
  double reportedChange = 0.2;                   // a change of the gap by more than this share is reported
  std::chrono::milliseconds rateWindow{1000};    // the first gap keeps the count of this last stretch ...
  double margin = 1.2;                           // ... spread wider by this factor
  std::chrono::milliseconds streakCeiling{120};  // what a first streak may raise the first gap to, at most
};

// A gap worth a log line.
struct PacingChange {
  std::chrono::milliseconds gap{0};
  double pollsPerSecond = 0;  // 1000 / gap; 0 when the gap is 0 (no limit known)

  bool operator==(const PacingChange&) const = default;
};

class AdaptivePacing {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Clock = std::function<TimePoint()>;

  explicit AdaptivePacing(Clock now = &std::chrono::steady_clock::now, AdaptivePacingConstants constants = {});

  // Replaces what was learned with what an earlier run learned (the gap cut to the ceiling;
  // a gap of 0 is nothing learned). Meant before the first poll of a run; not reported by
  // TakeChange.
  void StartFrom(const LearnedPace& pace, StartingGap trust);
  // What this run has learned, for the next one to start from.
  [[nodiscard]] LearnedPace Learned() const;

  // How long to wait now before sending the next poll: what is left of the gap since the
  // last poll was sent (0 before any throttle page, and after the caller's pause).
  [[nodiscard]] std::chrono::milliseconds WaitBeforePoll() const;
  // A list page is being asked for now.
  void PollSent();
  // Its answer came: a clean page or the throttle page.
  void PollAnswered(PollOutcome outcome);

  // The learned gap between the starts of two polls, rounded up to a millisecond.
  [[nodiscard]] std::chrono::milliseconds Gap() const;
  // The rate the gap allows, polls per second; 0 while the gap is 0.
  [[nodiscard]] double PollsPerSecond() const;
  // The gap, once, when it differs by more than a fifth from the one last returned (the
  // first one counts against no gap at all).
  [[nodiscard]] std::optional<PacingChange> TakeChange();

 private:
  void Throttled();
  void FirstGap();            // the first throttle page with no gap yet: the gap from the polls before it
  void LearnFromStreak();     // the first streak ended after more than one page
  void SetGap(double gapMs);  // a gap reached as an ordinary increase would have reached it
  void Clean(TimePoint now);

  Clock m_now;
  AdaptivePacingConstants m_constants;

  double m_gapMs = 0;        // the gap between poll starts
  double m_stepMs = 0;       // what one decrease takes off: a share of the last increase
  bool m_heldAStep = false;  // the gap has been decreased since the last throttle page
  bool m_probeDown = false;  // an old remembered gap: steps need no minimum time until a throttle page
  int m_streak = 0;          // throttle pages since the last clean answer
  int m_lastStreak = 1;      // the length of the last finished streak
  int m_runPolls = 0;        // clean polls since the run began
  double m_runMs = 0;        // the time the run has been polling
  std::optional<TimePoint> m_lastClean;
  std::optional<TimePoint> m_lastSent;

  // When the polls of the current run were sent (since the last throttle page or a quiet
  // time), the newest last; they give the first gap.
  static constexpr std::size_t kSentKept = 256;
  std::array<TimePoint, kSentKept> m_sent{};
  std::size_t m_sentCount = 0;  // sent since the run began; the last kSentKept are kept

  // The run that brought the first throttle page, for the streak that may follow it.
  bool m_learning = false;
  TimePoint m_learnFrom{};        // when its first kept poll was sent
  std::size_t m_learnPolls = 0;   // how many polls it had before the throttled one
  TimePoint m_lastRefusedSent{};  // when the last refused poll of the streak was sent

  std::chrono::milliseconds m_reported{0};
};

// A gap as the log line and the notices say it (UTF-8): "120 毫秒（约 8.3 次/秒）", or
// "0 毫秒（不限速）" for none.
[[nodiscard]] std::string GapText(std::chrono::milliseconds gap);

// The activity-log line for a change of the gap, GBK bytes ending in "\r\n".
[[nodiscard]] std::string PacingLogLine(const PacingChange& change);

}  // namespace velkor::grabbing
