// SPDX-License-Identifier: MIT
#pragma once

#include "grabbing/PublisherHistory.h"
#include "grabbing/TaskRecord.h"
#include "settings/Settings.h"

namespace velkor::grabbing {

// Why a task offered to a praise mode is taken or left.
enum class Verdict {
  Accept,
  Blacklisted,          // its publisher is on 编辑框_过滤
  DailyLimit,           // 选择框_自动过滤 and today's records of the publisher reach 编辑框_次数
  OutsideDepositRange,  // its deposit is outside 编辑框_担保金大于等于 .. 编辑框_担保金小于等于
};

// The rules' findings on one task: the first reason that holds is the verdict, and
// each rule that holds writes its own log line.
struct Judgement {
  int blacklistMatches = 0;  // one black line each: a name listed twice is matched twice
  bool dailyLimit = false;
  bool outsideDepositRange = false;

  [[nodiscard]] Verdict verdict() const;
};

// Applies the user's rules to a task that waits for a taker and matches an enabled
// praise mode. Reads the history only when 选择框_自动过滤 is ticked; the deposit range
// counts only for a task that neither rule before it has refused.
[[nodiscard]] Judgement Judge(const TaskRecord& task, const settings::Settings& settings,
                              const PublisherHistory& history);

}  // namespace velkor::grabbing
