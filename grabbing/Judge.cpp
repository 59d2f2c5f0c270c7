// SPDX-License-Identifier: MIT
#include "Judge.h"

#include <algorithm>

#include "grabbing/Blacklist.h"
#include "text/IntegerValue.h"

namespace velkor::grabbing {

Verdict Judgement::verdict() const {
  if (blacklistMatches > 0) return Verdict::Blacklisted;
  if (dailyLimit) return Verdict::DailyLimit;
  if (outsideDepositRange) return Verdict::OutsideDepositRange;
  return Verdict::Accept;
}

Judgement Judge(const TaskRecord& task, const settings::Settings& settings, const PublisherHistory& history) {
  Judgement judgement;
  for (const std::string& name : BlacklistNames(settings.publisherBlacklist)) {
    if (name == task.publisher) ++judgement.blacklistMatches;
  }
  if (settings.autoFilter) {
    // The first record already reaches a limit of 0 or less.
    const int limit = std::max(1, text::IntegerValue(settings.perPublisherLimit));
    judgement.dailyLimit = history.AcceptedFrom(task.publisher) >= limit;
  }
  if (judgement.blacklistMatches > 0 || judgement.dailyLimit) return judgement;

  // The bounds are inclusive, as their controls' names (大于等于, 小于等于) say.
  const int deposit = text::IntegerValue(task.deposit);
  judgement.outsideDepositRange =
      deposit < text::IntegerValue(settings.depositMin) || deposit > text::IntegerValue(settings.depositMax);
  return judgement;
}

}  // namespace velkor::grabbing
