// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <vector>

#include "tools/fake-platform/Misbehaviour.h"

// Which misbehaviour a request of a step meets: the step's misbehaviours in the order
// given, each until its count or its span is spent. Pure: the caller gives the time.
namespace velkor::fake {

class MisbehaviourPlan {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // What a request meets, with how much of its span is left (zero when it has none).
  struct Due {
    Misbehaviour misbehaviour;
    std::chrono::milliseconds spanLeft{0};
  };

  void Add(Step step, Misbehaviour misbehaviour);
  void Clear();

  // The misbehaviour a request of `step` arriving at `now` meets, counted as met; nothing
  // when the step behaves. `reused`: it came on a kept-alive connection (a keepalive-close
  // lets the first request of a connection pass, uncounted).
  [[nodiscard]] std::optional<Due> Take(Step step, TimePoint now, bool reused);

  // Requests of the step that met a misbehaviour since the last Clear.
  [[nodiscard]] std::size_t Met(Step step) const;

 private:
  struct Entry {
    Misbehaviour misbehaviour;
    int met = 0;
    std::optional<TimePoint> firstMet;
  };
  [[nodiscard]] static bool Spent(const Entry& entry, TimePoint now);

  std::map<Step, std::vector<Entry>> m_entries;
  std::map<Step, std::size_t> m_met;
};

}  // namespace velkor::fake
