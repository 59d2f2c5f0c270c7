// SPDX-License-Identifier: MIT
#include "SyncClock.h"

#include <cstdlib>

#include "text/Encoding.h"

namespace velkor::platform {
namespace {

// "8 小时 0 分 3 秒": the larger units only when they are not 0.
std::string Duration(std::chrono::seconds span) {
  // The magnitude is taken here, so a negative offset prints as a positive duration and the
  // caller's words carry the sign. For example, -28803 seconds gives 8 hours, 0 minutes and 3
  // seconds.
  const auto total = std::llabs(span.count());
  const long long hours = total / 3600;
  // This is the minutes within the hour. For 28803 seconds, 28803 / 60 = 480, and 480 % 60 = 0.
  const long long minutes = total / 60 % 60;
  const long long seconds = total % 60;
  std::string text;
  if (hours > 0) text += std::to_string(hours) + " 小时 ";
  // Minutes appear whenever hours do, so 28803 seconds reads "8 小时 0 分 3 秒". With no hours and no
  // minutes, only the seconds remain.
  if (hours > 0 || minutes > 0) text += std::to_string(minutes) + " 分 ";
  return text + std::to_string(seconds) + " 秒";
}

constexpr int kClockTries = 3;

}  // namespace

ClockPageFetch FetchClockPage(PlatformClient& platform, const std::stop_token& stop) {
  ClockPageFetch fetch;
  // This makes up to kClockTries exchanges. A stop ends the loop at once and returns no page.
  for (int attempt = 0; attempt < kClockTries; ++attempt) {
    StepAnswer answer = platform.Exchange(Step::Clock, PlatformRequest{"taobaoshua.asp"}, stop);
    if (answer.reading == Reading::Stopped) {
      fetch.stopped = true;
      return fetch;
    }
    if (answer.expected()) {
      fetch.page = std::move(answer.exchange.body);
      return fetch;
    }
    // Each failed try overwrites the reason, so once every try has failed only the last reason
    // remains and page stays empty.
    fetch.reason = std::move(answer.reason);
  }
  return fetch;
}

std::string ClockPageMissingLogLine(const std::string& reasonGbk) {
  // The reason goes in unconverted between the two converted parts, so the whole line is GBK.
  return text::Utf8ToGbk("读取平台时间失败：") + reasonGbk + text::Utf8ToGbk("，本机时钟没有改动。\r\n");
}

ClockSyncResult SyncClock(std::string_view page, ClockSetter& setter, PlatformClock& platformClock) {
  ClockSyncResult result;
  const std::optional<LocalDateTime> time = ReadClockPage(page);
  // With no readable time, the outcome stays NoTimeOnPage, offset stays 0, and neither the clock
  // nor platformClock is touched.
  if (!time) return result;
  const std::chrono::sys_seconds instant = platformClock.Zone().ToInstant(*time);
  // The offset is measured before the set, so it is the gap the clock had. It is positive when the
  // platform is ahead and is rounded to whole seconds.
  result.offset = std::chrono::round<std::chrono::seconds>(instant - platformClock.LocalNow());
  ClockSetResult set = setter.SetTime(instant);
  if (set.set) {
    platformClock.ClockWasSet();
    result.outcome = ClockSync::ClockSet;
    return result;
  }
  result.outcome = ClockSync::OffsetKept;
  result.reason = std::move(set.reason);
  // firstOffset is whatever UseOffset returns. ClockLeftAloneLogLine relies on it to report the
  // kept offset only once.
  result.firstOffset = platformClock.UseOffset(result.offset);
  return result;
}

std::string ClockLeftAloneLogLine(const ClockSyncResult& result) {
  // Any outcome other than OffsetKept, or an offset that was already reported, gives an empty
  // line.
  if (result.outcome != ClockSync::OffsetKept || !result.firstOffset) return {};
  std::string difference = "与本机时钟相同";
  // A positive offset means the platform is ahead (快) and a negative one means it is behind (慢). A
  // zero offset keeps the "same" text.
  if (result.offset.count() > 0) difference = "比本机时钟快 " + Duration(result.offset);
  if (result.offset.count() < 0) difference = "比本机时钟慢 " + Duration(result.offset);
  // The UTF-8 reason and the wording are converted to GBK together here, unlike
  // ClockPageMissingLogLine, which takes its reason already in GBK.
  return text::Utf8ToGbk("本机时钟没有改动（" + result.reason + "），日期按平台时间计算：平台时间" + difference +
                         "。\r\n");
}

}  // namespace velkor::platform
