// SPDX-License-Identifier: MIT
#include "ClaimLedger.h"

namespace velkor::grabbing {

std::string ClaimLedger::KeyOf(const TaskRecord& task) {
  // The \x01 prefix keeps an address key apart from an order number that has the same text.
  return task.orderNumber.empty() ? "\x01" + task.acceptPath : task.orderNumber;
}

ClaimLedger::Turn ClaimLedger::TurnOf(const TaskRecord& task, TimePoint now) const {
  const auto found = m_orders.find(KeyOf(task));
  if (found == m_orders.end()) return Turn::Claim;
  const Claims& claims = found->second;
  // An order never seen is claimed. A settled one is skipped for good.
  return !claims.settled && now >= claims.nextAllowed ? Turn::Claim : Turn::Skip;
}

void ClaimLedger::Sent(const TaskRecord& task, TimePoint now) {
  Claims& claims = m_orders[KeyOf(task)];
  ++claims.requests;
  // The wait doubles with each request. With firstWait at 2 s: the first request allows the next
  // after 2 s, and the second after 4 s.
  claims.nextAllowed = now + m_firstWait * (1 << (claims.requests - 1));
}

void ClaimLedger::Settle(const TaskRecord& task) { m_orders[KeyOf(task)].settled = true; }

bool ClaimLedger::AskAgainLater(const TaskRecord& task) {
  Claims& claims = m_orders[KeyOf(task)];
  // requests counts the requests already sent. At three, the order is settled and false tells the
  // caller to give up.
  if (claims.requests < kMostRequests) return true;
  claims.settled = true;
  return false;
}

}  // namespace velkor::grabbing
