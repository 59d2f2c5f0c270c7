// SPDX-License-Identifier: MIT
#include "tools/fake-platform/MisbehaviourPlan.h"

namespace velkor::fake {

// Entries of a step keep the order they were added in, and Take walks them front to back, so a
// later entry is met only once every earlier one is spent.
void MisbehaviourPlan::Add(Step step, Misbehaviour misbehaviour) {
  m_entries[step].push_back(Entry{std::move(misbehaviour), 0, std::nullopt});
}

void MisbehaviourPlan::Clear() {
  m_entries.clear();
  // Clearing the counts with the entries makes Met count only from the last Clear.
  m_met.clear();
}

// A span only starts when the entry is first met, so an entry with for=S that no request has met
// never runs out by time; with duration 2000 ms, first met at t, it is spent from t+2000 ms.
bool MisbehaviourPlan::Spent(const Entry& entry, TimePoint now) {
  const Misbehaviour& m = entry.misbehaviour;
  if (m.times > 0 && entry.met >= m.times) return true;
  return m.duration.count() > 0 && entry.firstMet && now - *entry.firstMet >= m.duration;
}

std::optional<MisbehaviourPlan::Due> MisbehaviourPlan::Take(Step step, TimePoint now, bool reused) {
  const auto it = m_entries.find(step);
  if (it == m_entries.end()) return std::nullopt;
  for (Entry& entry : it->second) {
    if (Spent(entry, now)) continue;
    // This returns nothing rather than trying later entries: the first request of a connection
    // passes uncounted, and the entry keeps its place for the next reused connection.
    if (entry.misbehaviour.kind == MisbehaviourKind::KeepAliveClose && !reused) return std::nullopt;
    if (!entry.firstMet) entry.firstMet = now;
    ++entry.met;
    ++m_met[step];
    Due due{entry.misbehaviour, {}};
    if (entry.misbehaviour.duration.count() > 0) {
      // With a 5 s span first met 1.5 s ago, spanLeft is 3500 ms.
      due.spanLeft =
          std::chrono::duration_cast<std::chrono::milliseconds>(entry.misbehaviour.duration - (now - *entry.firstMet));
    }
    return due;
  }
  return std::nullopt;
}

std::size_t MisbehaviourPlan::Met(Step step) const {
  const auto it = m_met.find(step);
  return it == m_met.end() ? 0 : it->second;
}

}  // namespace velkor::fake
