// SPDX-License-Identifier: MIT
// The claim budget of one run: at most three accept requests an order, the second and the
// third only after a throttle answer or a broken connection, 2 s and then 4 s later.
#include "grabbing/ClaimLedger.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace velkor::grabbing {
namespace {

using namespace std::chrono_literals;
using Turn = ClaimLedger::Turn;
using TimePoint = ClaimLedger::TimePoint;

TaskRecord Order(std::string number, std::string path = "k_jieshou.asp?id=1") {
  TaskRecord task;
  task.orderNumber = std::move(number);
  task.acceptPath = std::move(path);
  return task;
}

const TimePoint t0{};

TEST(ClaimLedger, AWonOrLostOrderIsNeverClaimedAgain) {
  ClaimLedger ledger;
  const TaskRecord a = Order("A");
  EXPECT_EQ(ledger.TurnOf(a, t0), Turn::Claim);
  ledger.Sent(a, t0);
  ledger.Settle(a);
  for (const auto later : {0s, 3s, 60s, 3600s}) EXPECT_EQ(ledger.TurnOf(a, t0 + later), Turn::Skip);
  // Other orders are not touched.
  EXPECT_EQ(ledger.TurnOf(Order("B"), t0), Turn::Claim);
}

TEST(ClaimLedger, ASecondAndThirdRequestComeOnlyTwoThenFourSecondsLater) {
  ClaimLedger ledger;
  const TaskRecord a = Order("A");
  ledger.Sent(a, t0);
  ASSERT_TRUE(ledger.AskAgainLater(a));
  // Sightings before the wait is over say nothing and send nothing.
  EXPECT_EQ(ledger.TurnOf(a, t0 + 1999ms), Turn::Skip);
  EXPECT_EQ(ledger.TurnOf(a, t0 + 2s), Turn::Claim);
  const TimePoint second = t0 + 2500ms;
  ledger.Sent(a, second);
  ASSERT_TRUE(ledger.AskAgainLater(a));
  EXPECT_EQ(ledger.TurnOf(a, second + 3999ms), Turn::Skip);
  EXPECT_EQ(ledger.TurnOf(a, second + 4s), Turn::Claim);
  ledger.Sent(a, second + 4s);
  // The third answer allows nothing more: the order is given up.
  EXPECT_FALSE(ledger.AskAgainLater(a));
  EXPECT_EQ(ledger.TurnOf(a, second + 1h), Turn::Skip);
}

TEST(ClaimLedger, ANewRunForgetsTheClaimsAndTheWaitIsAParameter) {
  ClaimLedger ledger(20ms);
  const TaskRecord a = Order("A");
  ledger.Sent(a, t0);
  ASSERT_TRUE(ledger.AskAgainLater(a));
  EXPECT_EQ(ledger.TurnOf(a, t0 + 20ms), Turn::Claim);
  ledger.Sent(a, t0 + 20ms);
  ledger.Settle(a);
  ledger.Clear();
  EXPECT_EQ(ledger.TurnOf(a, t0), Turn::Claim);
}

TEST(ClaimLedger, TasksWithoutAnOrderNumberAreToldApartByTheirAddress) {
  ClaimLedger ledger;
  const TaskRecord first = Order("", "k_jieshou.asp?id=1");
  ledger.Sent(first, t0);
  ledger.Settle(first);
  EXPECT_EQ(ledger.TurnOf(first, t0 + 1h), Turn::Skip);
  EXPECT_EQ(ledger.TurnOf(Order("", "k_jieshou.asp?id=2"), t0), Turn::Claim);
  // An order number that looks like an address is still an order number of its own.
  EXPECT_EQ(ledger.TurnOf(Order("k_jieshou.asp?id=1", "x"), t0), Turn::Claim);
}

}  // namespace
}  // namespace velkor::grabbing
