// SPDX-License-Identifier: MIT
#include "engine/GrabbedCount.h"

#include <gtest/gtest.h>

namespace velkor::engine {
namespace {

TEST(GrabbedCount, TheStopTestComparesWhatTheBoxShowsWithTheTarget) {
  GrabbedCount count;
  EXPECT_TRUE(count.TargetReached(""));  // both boxes empty
  EXPECT_FALSE(count.TargetReached("0"));
  EXPECT_FALSE(count.TargetReached("3"));

  EXPECT_EQ(count.Add(), 1);
  EXPECT_TRUE(count.TargetReached("1"));
  EXPECT_TRUE(count.TargetReached("01"));  // the count's own value against the target's
  EXPECT_FALSE(count.TargetReached(""));   // an empty target never stops through the count
  EXPECT_FALSE(count.TargetReached("2"));

  // What the user types over the box is compared as typed.
  count.SetShownText("05");
  EXPECT_TRUE(count.TargetReached("05"));
  EXPECT_FALSE(count.TargetReached("5"));
  EXPECT_FALSE(count.TargetReached("1"));
  EXPECT_EQ(count.Value(), 1);  // the user's text does not change the count

  EXPECT_EQ(count.Add(), 2);
  EXPECT_TRUE(count.TargetReached("2"));
}

}  // namespace
}  // namespace velkor::engine
