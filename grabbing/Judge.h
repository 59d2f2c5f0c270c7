// SPDX-License-Identifier: MIT
#pragma once

#include "grabbing/PublisherHistory.h"
#include "grabbing/TaskRecord.h"
#include "settings/Settings.h"

namespace velkor::grabbing {

// Why a task offered to a praise mode is taken or left.
enum class Verdict {
  Accept,
  Blacklisted,          // its publisher is on `Settings::publisherBlacklist`
  DailyLimit,           // `autoFilter` and today's records of the publisher reach `perPublisherLimit`
  OutsideDepositRange,  // its deposit is outside `depositMin` .. `depositMax`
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
// praise mode. Reads the history only when `Settings::autoFilter` is set; the deposit range
// counts only for a task that neither rule before it has refused.
[[nodiscard]] Judgement Judge(const TaskRecord& task, const settings::Settings& settings,
                              const PublisherHistory& history);

}  // namespace velkor::grabbing
