// SPDX-License-Identifier: MIT
#include "grabbing/DateStamp.h"

#include <gtest/gtest.h>

namespace velkor::grabbing {
namespace {

TEST(DateStamp, JoinsTheNumbersWithoutLeadingZeros) {
  EXPECT_EQ(DateStamp({2010, 6, 21}), "2010621");
  EXPECT_EQ(DateStamp({2010, 11, 5}), "2010115");
  // The platform's own stamp gives two days one text...
  EXPECT_EQ(DateStamp({2011, 1, 15}), DateStamp({2011, 11, 5}));
  // ...so the history files are named with zero-padded dates instead.
  EXPECT_EQ(HistoryFileStamp({2011, 1, 15}), "20110115");
  EXPECT_EQ(HistoryFileStamp({2011, 11, 5}), "20111105");
}

}  // namespace
}  // namespace velkor::grabbing
