// SPDX-License-Identifier: MIT
#include "grabbing/ReportedRejections.h"

#include <gtest/gtest.h>

#include <string>

namespace velkor::grabbing {
namespace {

// Builds a task that differs from another only in the fields the tests vary; the default publisher
// "seller" makes calls that name only an order count as the same publisher.
TaskRecord Task(const char* order, const char* publisher = "seller") {
  TaskRecord task;
  task.orderNumber = order;
  task.publisher = publisher;
  return task;
}

// The count of blacklist matches is part of what tells reasons apart: below, VK1 with 2 matches is
// reported again after the page with 1 match.
Judgement Blacklisted(int times = 1) {
  Judgement judgement;
  judgement.blacklistMatches = times;
  return judgement;
}

// Leaves blacklistMatches at its default, so this judgement differs from Blacklisted() only in the
// reason.
Judgement OutsideRange() {
  Judgement judgement;
  judgement.outsideDepositRange = true;
  return judgement;
}

// The key is order, publisher, reason and match count. On its first page a task may be reported
// for each mode that meets it. After NextPage the same key is kept quiet, and changing any one
// part of the key reports again. Clear forgets every key, so the next start reports VK1 again.
TEST(ReportedRejections, ReportsATaskOncePerReasonAcrossPagesButForEachModeOnItsPage) {
  ReportedRejections reported;
  reported.NextPage();
  EXPECT_TRUE(reported.ShouldReport(Task("VK1"), Blacklisted()));
  EXPECT_TRUE(reported.ShouldReport(Task("VK1"), Blacklisted()));  // a second praise mode, same page
  reported.NextPage();
  EXPECT_FALSE(reported.ShouldReport(Task("VK1"), Blacklisted()));
  EXPECT_TRUE(reported.ShouldReport(Task("VK1"), OutsideRange()));          // another reason
  EXPECT_TRUE(reported.ShouldReport(Task("VK1"), Blacklisted(2)));          // the name listed twice now
  EXPECT_TRUE(reported.ShouldReport(Task("VK1", "other"), Blacklisted()));  // another publisher
  EXPECT_TRUE(reported.ShouldReport(Task("VK2"), Blacklisted()));           // another task
  reported.NextPage();
  EXPECT_FALSE(reported.ShouldReport(Task("VK2"), Blacklisted()));

  reported.Clear();  // a new start
  reported.NextPage();
  EXPECT_TRUE(reported.ShouldReport(Task("VK1"), Blacklisted()));
}

// With capacity 3, VK1 to VK4 leave only VK2 to VK4. VK1 was the oldest, so it is forgotten and
// reported again. Reporting it again still leaves size() at 3.
TEST(ReportedRejections, ForgetsTheOldestBeyondItsCapacity) {
  ReportedRejections reported(3);
  reported.NextPage();
  for (const char* order : {"VK1", "VK2", "VK3", "VK4"}) EXPECT_TRUE(reported.ShouldReport(Task(order), Blacklisted()));
  EXPECT_EQ(reported.size(), 3u);
  reported.NextPage();
  EXPECT_FALSE(reported.ShouldReport(Task("VK4"), Blacklisted()));
  EXPECT_FALSE(reported.ShouldReport(Task("VK2"), Blacklisted()));
  EXPECT_TRUE(reported.ShouldReport(Task("VK1"), Blacklisted()));  // forgotten: reported again
  EXPECT_EQ(reported.size(), 3u);
}

}  // namespace
}  // namespace velkor::grabbing
