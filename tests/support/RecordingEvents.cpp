// SPDX-License-Identifier: MIT
#include "RecordingEvents.h"

namespace velkor::testing {

// Returns a copy taken under the lock, so the test can read it while the work thread keeps
// recording.
std::vector<RecordingEvents::Call> RecordingEvents::Calls() const {
  std::lock_guard lock(m_mutex);
  return m_calls;
}

// Keeps the recorded order, filtered to one kind.
std::vector<RecordingEvents::Call> RecordingEvents::CallsOf(Kind kind) const {
  std::lock_guard lock(m_mutex);
  std::vector<Call> out;
  for (const Call& c : m_calls)
    if (c.kind == kind) out.push_back(c);
  return out;
}

// Takes the lock only through CallsOf, which it calls before touching anything else.
std::vector<std::string> RecordingEvents::LogTexts() const {
  std::vector<std::string> out;
  for (const Call& c : CallsOf(Kind::Log)) out.push_back(c.text);
  return out;
}

std::vector<engine::WorkState> RecordingEvents::States() const {
  std::vector<engine::WorkState> out;
  for (const Call& c : CallsOf(Kind::State)) out.push_back(c.state);
  return out;
}

// The latest state sent, or Idle when no WorkStateChanged has been recorded yet.
engine::WorkState RecordingEvents::State() const {
  const std::vector<engine::WorkState> states = States();
  return states.empty() ? engine::WorkState::Idle : states.back();
}

// The predicate runs with m_mutex held, over the live vector. It must not call Calls, CallsOf or
// any other method here that locks, because std::mutex is not recursive. It is checked before the
// first wait, so a condition that already holds returns true at once.
bool RecordingEvents::WaitFor(const std::function<bool(const std::vector<Call>&)>& predicate,
                              std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, timeout, [&] { return predicate(m_calls); });
}

void RecordingEvents::AppendLog(const std::string& text, engine::Colour colour) {
  Call c{Kind::Log, text};
  c.colour = colour;
  Record(std::move(c));
}

void RecordingEvents::AppendAccepted(const std::string& text, engine::Colour colour) {
  Call c{Kind::Accepted, text};
  c.colour = colour;
  Record(std::move(c));
}

void RecordingEvents::WorkStateChanged(engine::WorkState state) {
  Call c{Kind::State};
  c.state = state;
  Record(std::move(c));
}

void RecordingEvents::WorkEnded(engine::WorkEnd why) {
  Call c{Kind::Ended};
  c.end = why;
  Record(std::move(c));
}

void RecordingEvents::GrabbedCountChanged(int count) {
  // The count is also kept as decimal text, so it can be matched like the other calls; for
  // example, 3 becomes "3".
  Call c{Kind::GrabbedCount, std::to_string(count)};
  c.count = count;
  Record(std::move(c));
}

void RecordingEvents::ShowMessage(const std::string& title, const std::string& text) {
  Call c{Kind::Message, text};
  c.title = title;
  Record(std::move(c));
}

void RecordingEvents::TaskWon(const grabbing::TaskRecord& task, std::chrono::milliseconds reaction) {
  // text carries the publisher so a test can match won tasks by text.
  Call c{Kind::Won, task.publisher};
  c.task = task;
  c.reaction = reaction;
  Record(std::move(c));
}

// Aggregate initialisation leaves every other field of Call at its default.
void RecordingEvents::PlatformRefusedUser(const std::string& refusal) { Record({Kind::Refused, refusal}); }

void RecordingEvents::ReportProblem(const std::string& text) { Record({Kind::Problem, text}); }

void RecordingEvents::AcceptOutcomeUnknown(const grabbing::TaskRecord& task) {
  Call c{Kind::Unknown, task.publisher};
  c.task = task;
  Record(std::move(c));
}

void RecordingEvents::PlatformUnreachable(const std::string& reason) { Record(Call{Kind::Unreachable, reason}); }

void RecordingEvents::PlatformReachable(std::chrono::milliseconds downFor) {
  Call c{Kind::Reachable};
  c.downFor = downFor;
  Record(std::move(c));
}

// Every event funnels through here. The notify comes after the lock is released, so woken waiters
// do not block straight away on the mutex.
void RecordingEvents::Record(Call call) {
  {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
  }
  m_changed.notify_all();
}

}  // namespace velkor::testing
