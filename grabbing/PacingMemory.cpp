// SPDX-License-Identifier: MIT
#include "grabbing/PacingMemory.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "settings/IniFile.h"

namespace velkor::grabbing {

namespace {

namespace gbk {
constexpr char kGapKey[] = "\xBC\xE4\xB8\xF4\xBA\xC1\xC3\xEB";             // 间隔毫秒
constexpr char kStreakKey[] = "\xC1\xAC\xD0\xF8\xCF\xDE\xC1\xF7\xD2\xB3";  // 连续限流页
constexpr char kLearnedAtKey[] = "\xD1\xA7\xB5\xC3\xCA\xB1\xBC\xE4";       // 学得时间
}  // namespace gbk

using std::chrono::system_clock;

// A pace younger than this is Fresh; at 24 hours or more it is Old.
constexpr std::chrono::hours kFreshFor{24};
// The clock may be set back a little at a login (to the platform's time); more than this
// and the time kept says nothing of the pace's age.
constexpr std::chrono::hours kAheadAllowed{1};
// What a file may say; beyond it the value is not one this program wrote.
constexpr long long kMostGapMs = 60'000;
// Recall refuses values beyond these bounds and Remember clamps to them, so any value written
// reads back.
constexpr long long kMostStreak = 10'000;

// A decimal number of digits only, within [least, most].
std::optional<long long> Number(std::string_view text, long long least, long long most) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes a leading '-' by itself, so signs are refused here; empty text fails too,
  // which makes an absent key unreadable once any other key of the section is present.
  if (text.empty() || text.front() == '-' || text.front() == '+' || error != std::errc() ||
      end != text.data() + text.size() || value < least || value > most) {
    return std::nullopt;
  }
  return value;
}

// "2026-12-13T02:00:00Z", UTC.
std::string TimeText(system_clock::time_point t) {
  // Floored to whole seconds and then to days, so the time of day is never negative, even before
  // 1970.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(t);
  const auto day = std::chrono::floor<std::chrono::days>(seconds);
  const std::chrono::year_month_day date(day);
  const std::chrono::hh_mm_ss time(seconds - day);
  // 32 bytes hold the 20 characters and the terminator for any four-digit year.
  char text[32];
  std::snprintf(text, sizeof(text), "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

std::optional<system_clock::time_point> ParseTime(std::string_view text) {
  // Only the exact 20-character form TimeText writes; each field is then range-checked by Number,
  // which also refuses a sign inside a field.
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
      text[19] != 'Z') {
    return std::nullopt;
  }
  const auto year = Number(text.substr(0, 4), 1970, 9999);
  const auto month = Number(text.substr(5, 2), 1, 12);
  const auto day = Number(text.substr(8, 2), 1, 31);
  const auto hour = Number(text.substr(11, 2), 0, 23);
  const auto minute = Number(text.substr(14, 2), 0, 59);
  const auto second = Number(text.substr(17, 2), 0, 59);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(*year)),
                                         std::chrono::month(static_cast<unsigned>(*month)),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  if (!date.ok()) return std::nullopt;  // 2026-02-30
  // Read as UTC: sys_days counts from the epoch with no time zone.
  return std::chrono::sys_days(date) + std::chrono::hours(*hour) + std::chrono::minutes(*minute) +
         std::chrono::seconds(*second);
}

RememberedPace Unreadable(std::string why) {
  RememberedPace r;
  r.state = RememberedPace::State::Unreadable;
  r.error = std::move(why);
  return r;
}

// "3 小时前", "刚刚".
std::string AgeText(std::chrono::seconds age) {
  using namespace std::chrono;
  // Each unit is truncated: 119 minutes reads as one hour ago, 47 hours as one day ago.
  if (age < minutes(1)) return "刚刚";
  if (age < hours(1)) return std::to_string(duration_cast<minutes>(age).count()) + " 分钟前";
  if (age < days(1)) return std::to_string(duration_cast<hours>(age).count()) + " 小时前";
  return std::to_string(duration_cast<days>(age).count()) + " 天前";
}

}  // namespace

PacingMemory::PacingMemory(std::filesystem::path runDirectory, std::string platformAddress, WallClock now)
    : m_file(std::move(runDirectory) / kPacingMemoryFile),
      m_section(std::move(platformAddress)),
      m_now(std::move(now)) {}

RememberedPace PacingMemory::Recall() const {
  settings::ReadResult read = settings::ReadWholeFile(m_file);
  // A read error makes the file unreadable for this platform, while a missing file is simply
  // Nothing.
  if (!read.ok) return Unreadable(std::move(read.error));
  if (read.missing) return {};
  const settings::IniFile file(std::move(read.bytes));
  const std::string gapText = file.Read(m_section, gbk::kGapKey);
  const std::string streakText = file.Read(m_section, gbk::kStreakKey);
  const std::string learnedAtText = file.Read(m_section, gbk::kLearnedAtKey);
  // A section with none of the three keys is Nothing; once one is present, all three must be
  // valid.
  if (gapText.empty() && streakText.empty() && learnedAtText.empty()) return {};

  // Prefix naming the file and the section, so each reason points at the value to correct.
  const std::string where = m_file.string() + " 中 [" + m_section + "] 的";
  const auto gap = Number(gapText, 0, kMostGapMs);
  if (!gap) return Unreadable(where + "间隔毫秒不是 0 到 60000 之间的整数");
  const auto streak = Number(streakText, 1, kMostStreak);
  if (!streak) return Unreadable(where + "连续限流页不是 1 到 10000 之间的整数");
  const auto learnedAt = ParseTime(learnedAtText);
  if (!learnedAt) return Unreadable(where + "学得时间不是 UTC 时间（如 2026-12-13T02:00:00Z）");

  RememberedPace r;
  r.pace = {std::chrono::milliseconds(*gap), static_cast<int>(*streak)};
  // Age by the injected clock, floored to seconds; negative when the stored time lies ahead of
  // now.
  r.age = std::chrono::floor<std::chrono::seconds>(m_now() - *learnedAt);
  // Up to an hour ahead still counts as fresh: 30 minutes ahead is -1800 s, inside [-3600 s, 24
  // h); 2 hours ahead is -7200 s and so Old.
  const bool fresh = r.age >= -std::chrono::seconds(kAheadAllowed) && r.age < kFreshFor;
  r.state = fresh ? RememberedPace::State::Fresh : RememberedPace::State::Old;
  return r;
}

settings::FileResult PacingMemory::Remember(const LearnedPace& pace) const {
  settings::IniFileUpdate update(m_file);
  // The clamps keep every stored value within what Recall accepts: a streak of 0 is written as 1,
  // a gap of 90000 ms as 60000.
  update.Write(m_section, gbk::kGapKey, std::to_string(std::clamp<long long>(pace.gap.count(), 0, kMostGapMs)));
  update.Write(m_section, gbk::kStreakKey, std::to_string(std::clamp<long long>(pace.streak, 1, kMostStreak)));
  // The learned time is taken from the same clock that Recall ages against, written in UTC.
  update.Write(m_section, gbk::kLearnedAtKey, TimeText(m_now()));
  return update.Store(settings::Durability::Unsynced);
}

void StartFromMemory(AdaptivePacing& pacing, const RememberedPace& remembered) {
  switch (remembered.state) {
    case RememberedPace::State::Fresh:
      pacing.StartFrom(remembered.pace, StartingGap::Learned);
      break;
    case RememberedPace::State::Old:
      pacing.StartFrom(remembered.pace, StartingGap::ProbeDown);
      break;
    case RememberedPace::State::Nothing:
    case RememberedPace::State::Unreadable:
      break;
  }
}

std::string PacingMemoryNotice(const RememberedPace& remembered) {
  const std::string gap = GapText(remembered.pace.gap);
  // The age is clamped at 0 for this suffix, so a time ahead reads as just learned, never as a
  // negative count.
  const std::string learned = "（" + AgeText(std::max(remembered.age, std::chrono::seconds(0))) + "学得）";
  switch (remembered.state) {
    case RememberedPace::State::Nothing:
      break;
    case RememberedPace::State::Fresh:
      // A remembered gap of 0 gives the same line in Fresh and in Old.
      if (remembered.pace.gap.count() == 0) return "自适应刷新：上次学得平台不限速，从连续刷新开始" + learned;
      return "自适应刷新：从上次学得的间隔 " + gap + "开始" + learned;
    case RememberedPace::State::Old: {
      if (remembered.pace.gap.count() == 0) return "自适应刷新：上次学得平台不限速，从连续刷新开始" + learned;
      // In Old a negative age means the time lies more than an hour ahead; the line then blames
      // the clock instead of showing an age.
      const std::string when = remembered.age < std::chrono::seconds(0) ? "的学得时间晚于现在（电脑时钟改过）"
                                                                        : "已是 " + AgeText(remembered.age) + "的";
      return "自适应刷新：上次学得的间隔 " + gap + when + "，只作起点：从它开始逐步缩短，直到平台限流";
    }
    case RememberedPace::State::Unreadable:
      return "自适应刷新：读不出记住的间隔（" + remembered.error + "），从连续刷新开始重新学习";
  }
  // Reached only for Nothing, whose case breaks out of the switch.
  return "自适应刷新：还没有学得的间隔，先连续刷新，第一次被限流时按此前一秒的刷新次数定下间隔";
}

}  // namespace velkor::grabbing
