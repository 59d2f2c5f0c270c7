// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>
#include <unordered_map>

#include "grabbing/TaskRecord.h"

namespace velkor::grabbing {

// The claims of one run, by order: an order is asked for at most three times, a second and
// a third time only when the platform asked to slow down or the connection broke after the
// request was written, and only at a later sighting at least 2 s, then 4 s after the request
// before. An order won, lost or with an outcome no page will tell is never asked for again.
class ClaimLedger {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  static constexpr int kMostRequests = 3;

  // firstWait: the least time between the first and the second request of an order; the
  // third waits twice as long after the second. Tests shrink it.
  explicit ClaimLedger(std::chrono::milliseconds firstWait = std::chrono::seconds(2)) : m_firstWait(firstWait) {}

  // What the ledger says of an order at this sighting.
  enum class Turn {
    Claim,  // judge it and ask for it
    Skip,   // not now, or never again: say nothing
  };

  [[nodiscard]] Turn TurnOf(const TaskRecord& task, TimePoint now) const;

  // An accept request of the order left.
  void Sent(const TaskRecord& task, TimePoint now);
  // Its answer settles the order: won, lost, refused, or unknown for good.
  void Settle(const TaskRecord& task);
  // Its answer allows one more request later. False when the order has had its three: then
  // it is settled, and the caller says it gave up.
  [[nodiscard]] bool AskAgainLater(const TaskRecord& task);

  // A new run begins with no claims.
  void Clear() { m_orders.clear(); }

 private:
  struct Claims {
    int requests = 0;
    bool settled = false;
    TimePoint nextAllowed{};
  };
  // The order number, or the accept address for a task whose number could not be cut.
  [[nodiscard]] static std::string KeyOf(const TaskRecord& task);

  std::chrono::milliseconds m_firstWait;
  std::unordered_map<std::string, Claims> m_orders;
};

}  // namespace velkor::grabbing
