// SPDX-License-Identifier: MIT
#include "statistics/RunStatistics.h"

namespace velkor::statistics {

namespace {

// Relaxed order is enough because no counter guards another: each figure is read on its own, and a
// snapshot already allows two figures to be one event apart.
constexpr auto kRelaxed = std::memory_order_relaxed;

}  // namespace

// The members start in their declaration order, so m_start and m_startedAt are read before
// m_series is built with room for plotCapacity points.
RunStatistics::RunStatistics(const Clock& clock, std::size_t plotCapacity)
    : m_clock(clock), m_start(clock.Now()), m_startedAt(clock.WallNow()), m_series(plotCapacity) {
  // Notes second 0 with both totals at zero before any event can be counted, so the series has its
  // starting point. m_nextSecond starts at 0, so this first call passes the early return.
  NoteSecondsUpTo(0);
}

std::int64_t RunStatistics::SecondOfRun(Clock::TimePoint now) const {
  // The difference is in the clock's own ticks; the cast below truncates it to whole seconds.
  const auto since = now - m_start;
  // A moment at or before the start gives second 0. Otherwise it gives the whole seconds passed,
  // so 2.7 s after the start is second 2.
  return since.count() <= 0 ? 0 : std::chrono::duration_cast<std::chrono::seconds>(since).count();
}

void RunStatistics::NoteSecondsUpTo(std::int64_t second) const {
  // Fast path without the lock: a second below m_nextSecond has already been noted. Only the first
  // event of a new second goes on to take the mutex.
  if (second < m_nextSecond.load(kRelaxed)) return;
  std::lock_guard lock(m_seriesMutex);
  // The totals are read at this moment. Callers come here before adding their own event, so this
  // poll or win is not in the note.
  m_series.Advance(second, {m_polls.load(kRelaxed), m_won.load(kRelaxed)});
  // Publishes the series' next unnoted second, so that later events in the same second return at
  // the check above without locking.
  m_nextSecond.store(m_series.NextSecond(), kRelaxed);
}

void RunStatistics::RecordPoll(PollResult result, std::chrono::microseconds roundTrip) {
  // Every result counts as a poll, including Failed and Cut.
  NoteSecondsUpTo(SecondOfRun(m_clock.Now()));
  m_polls.fetch_add(1, kRelaxed);
  switch (result) {
    case PollResult::Page:
      m_roundTrip.Record(roundTrip);
      break;
    case PollResult::Throttled:
      m_throttlePages.fetch_add(1, kRelaxed);
      m_roundTrip.Record(roundTrip);
      break;
    case PollResult::Failed:
      m_transportFailures.fetch_add(1, kRelaxed);
      break;
    // A request cut short adds only to the poll count: it is not a transport failure and has no
    // round trip.
    case PollResult::Cut:
      break;
  }
}

void RunStatistics::RecordBackoff(std::chrono::microseconds waited) {
  // A zero or negative wait adds nothing, so the back-off total never falls.
  if (waited.count() > 0) m_backoffMicros.fetch_add(waited.count(), kRelaxed);
}

void RunStatistics::RecordTaskSeen(std::uint64_t count) { m_tasksSeen.fetch_add(count, kRelaxed); }

void RunStatistics::RecordTaskOffered() { m_tasksOffered.fetch_add(1, kRelaxed); }

void RunStatistics::RecordTaskJudged() { m_tasksJudged.fetch_add(1, kRelaxed); }

// The index is the enum's position: Blacklist 0, DailyLimit 1, DepositRange 2, which matches
// kRuleCount of 3.
void RunStatistics::RecordRefused(Rule rule) { m_refused[RuleIndex(rule)].fetch_add(1, kRelaxed); }

void RunStatistics::RecordAcceptRequest() { m_acceptRequests.fetch_add(1, kRelaxed); }

void RunStatistics::RecordAcceptOutcome(AcceptOutcome outcome) {
  switch (outcome) {
    case AcceptOutcome::Won:
      // Only wins go into the series, so only Won needs the seconds noted first. Lost and Unknown
      // are plain tallies.
      NoteSecondsUpTo(SecondOfRun(m_clock.Now()));
      m_won.fetch_add(1, kRelaxed);
      break;
    case AcceptOutcome::Lost:
      m_lost.fetch_add(1, kRelaxed);
      break;
    case AcceptOutcome::Unknown:
      m_unknown.fetch_add(1, kRelaxed);
      break;
  }
}

void RunStatistics::RecordReaction(std::chrono::microseconds reaction) { m_reaction.Record(reaction); }

void RunStatistics::RecordHistorySaveFailure() { m_historySaveFailures.fetch_add(1, kRelaxed); }

void RunStatistics::SetPacing(std::chrono::microseconds gap, double learnedRate) {
  // The gap and the rate are two separate stores, so a snapshot taken between them can pair the
  // new gap with the old rate.
  m_pacingGapMicros.store(gap.count(), kRelaxed);
  m_pacingLearnedRate.store(learnedRate, kRelaxed);
}

void RunStatistics::Finish() {
  // Returns after the first call, so a later Finish keeps the first end.
  if (m_finished.load()) return;
  // Stores the raw tick count since m_start before setting the flag. Both use sequentially
  // consistent order, so a reader that sees m_finished true also sees this value.
  m_finishedAfter.store((m_clock.Now() - m_start).count());
  m_finished.store(true);
}

Clock::TimePoint RunStatistics::SnapshotTime() const {
  if (!m_finished.load()) return m_clock.Now();
  // Rebuilds the end from the stored ticks, so every snapshot after Finish uses the same moment,
  // and so the same second.
  return m_start + Clock::TimePoint::duration(m_finishedAfter.load());
}

Snapshot RunStatistics::TakeSnapshot() const {
  const Clock::TimePoint now = SnapshotTime();
  const std::int64_t second = SecondOfRun(now);
  // Notes the seconds that passed without any poll or win, so an idle stretch still has its
  // points. After Finish the second is fixed, and this stops noting.
  NoteSecondsUpTo(second);

  Snapshot s;
  s.started = m_startedAt;
  s.working = !m_finished.load();
  s.elapsed = now > m_start ? std::chrono::duration_cast<std::chrono::microseconds>(now - m_start)
                            : std::chrono::microseconds(0);
  s.polls = m_polls.load(kRelaxed);
  s.throttlePages = m_throttlePages.load(kRelaxed);
  s.backoff = std::chrono::microseconds(m_backoffMicros.load(kRelaxed));
  s.transportFailures = m_transportFailures.load(kRelaxed);
  s.tasksSeen = m_tasksSeen.load(kRelaxed);
  s.tasksOffered = m_tasksOffered.load(kRelaxed);
  s.tasksJudged = m_tasksJudged.load(kRelaxed);
  for (std::size_t i = 0; i < kRuleCount; ++i) s.refused[i] = m_refused[i].load(kRelaxed);
  s.acceptRequests = m_acceptRequests.load(kRelaxed);
  s.won = m_won.load(kRelaxed);
  s.lost = m_lost.load(kRelaxed);
  s.unknown = m_unknown.load(kRelaxed);
  s.historySaveFailures = m_historySaveFailures.load(kRelaxed);
  s.roundTrip = m_roundTrip.Summarise();
  s.reaction = m_reaction.Summarise();
  s.pacingGap = std::chrono::microseconds(m_pacingGapMicros.load(kRelaxed));
  s.pacingLearnedRate = m_pacingLearnedRate.load(kRelaxed);

  const double elapsedSeconds = std::chrono::duration<double>(s.elapsed).count();
  // For example, 300 polls in 60 s gives 5.0. With zero elapsed time the rate is 0 instead of a
  // division by zero.
  s.pollsPerSecondRun = elapsedSeconds > 0 ? static_cast<double>(s.polls) / elapsedSeconds : 0;
  {
    // Both series reads happen under one lock, so the recent rate and the points come from the
    // same state of the series.
    std::lock_guard lock(m_seriesMutex);
    // Within the first second there is no whole second yet: the run's own rate stands in.
    s.pollsPerSecondLast10s = second == 0 ? s.pollsPerSecondRun : m_series.PollsPerSecondBefore(second);
    s.series = m_series.Points();
  }
  return s;
}

}  // namespace velkor::statistics
