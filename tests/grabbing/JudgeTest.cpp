// SPDX-License-Identifier: MIT
#include "grabbing/Judge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempDir.h"
#include "text/Encoding.h"

namespace velkor::grabbing {
namespace {

// Converts the UTF-8 literals to GBK, so the publisher, the blacklist and today's records all
// reach Judge in the same encoding and compare byte for byte.
std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

// One row of the table: the inputs, then the three expected outcomes; recordsToday is written into
// a fresh history before judging.
struct JudgeCase {
  const char* what;
  const char* publisher;  // UTF-8
  const char* deposit;
  const char* blacklist;  // UTF-8
  bool autoFilter;
  const char* limit;
  std::vector<const char*> recordsToday;  // publishers already accepted today
  Verdict verdict;
  // Counts each occurrence in the list, so "李四,李四" gives 2.
  int blacklistMatches;
  // Reported even when the blacklist decides the verdict, as "both lines, blacklist first"
  // expects.
  bool dailyLimit;
};

// The deposit range is fixed at 1 to 100 below, and both ends are inclusive: "1" and "100.00"
// pass, "0.50" and "101" fall outside, and "99.90" passes.
TEST(Judge, TheRulesInTheirOrder) {
  const std::vector<JudgeCase> cases = {
      {"passes", "李四", "50.00", "", false, "1", {}, Verdict::Accept, 0, false},
      {"blacklisted", "李四", "50", "张三,李四", false, "1", {}, Verdict::Blacklisted, 1, false},
      {"full-width comma", "李四", "50", "张三，李四", false, "1", {}, Verdict::Blacklisted, 1, false},
      {"listed twice", "李四", "50", "李四,李四", false, "1", {}, Verdict::Blacklisted, 2, false},
      {"another name", "李四五", "50", "李四", false, "1", {}, Verdict::Accept, 0, false},
      {"at its limit", "abc", "50", "", true, "1", {"abc"}, Verdict::DailyLimit, 0, true},
      {"under its limit", "abc", "50", "", true, "2", {"abc"}, Verdict::Accept, 0, false},
      {"filter off: no limit", "abc", "50", "", false, "1", {"abc", "abc"}, Verdict::Accept, 0, false},
      {"limit 0: the first record", "abc", "50", "", true, "0", {"abc"}, Verdict::DailyLimit, 0, true},
      {"limit 0: no record", "abc", "50", "", true, "0", {}, Verdict::Accept, 0, false},
      {"empty limit", "abc", "50", "", true, "", {"abc"}, Verdict::DailyLimit, 0, true},
      {"a longer name is another", "abc", "50", "", true, "1", {"abc123", "ab"}, Verdict::Accept, 0, false},
      {"both lines, blacklist first", "abc", "50", "abc", true, "1", {"abc"}, Verdict::Blacklisted, 1, true},
      {"lower bound inclusive", "x", "1", "", false, "1", {}, Verdict::Accept, 0, false},
      {"upper bound inclusive", "x", "100.00", "", false, "1", {}, Verdict::Accept, 0, false},
      {"read as an integer", "x", "99.90", "", false, "1", {}, Verdict::Accept, 0, false},
      {"below", "x", "0.50", "", false, "1", {}, Verdict::OutsideDepositRange, 0, false},
      {"above", "x", "101", "", false, "1", {}, Verdict::OutsideDepositRange, 0, false},
  };
  for (const JudgeCase& c : cases) {
    // A temporary directory per case keeps one case's records from counting in the next.
    testing::TempDir dir;
    PublisherHistory history(dir.path(), [] { return LocalDate{2010, 6, 21}; });
    // The records go through G as well, so "abc" here matches the task's "abc" but not "abc123" or
    // "ab".
    for (const char* p : c.recordsToday) ASSERT_TRUE(history.Record(G(p)));
    settings::Settings s;
    s.publisherBlacklist = G(c.blacklist);
    s.autoFilter = c.autoFilter;
    // The limit is text: with "0" or "" a single earlier record already stops the publisher, while
    // with no record "0" still accepts.
    s.perPublisherLimit = c.limit;
    s.depositMin = "1";
    s.depositMax = "100";
    TaskRecord task;
    task.publisher = G(c.publisher);
    task.deposit = c.deposit;
    // verdict is read through a call, while blacklistMatches and dailyLimit are plain fields.
    const Judgement j = Judge(task, s, history);
    EXPECT_EQ(j.verdict(), c.verdict) << c.what;
    EXPECT_EQ(j.blacklistMatches, c.blacklistMatches) << c.what;
    EXPECT_EQ(j.dailyLimit, c.dailyLimit) << c.what;
  }
}

}  // namespace
}  // namespace velkor::grabbing
