// SPDX-License-Identifier: MIT
#include <array>

#include "platform/PlatformTimeZone.h"

// Windows has no tz files, and its own zone data (the registry) names zones differently.
// The platform is in China, which has kept UTC+8 without summer time since 1991 (China's
// summer times of 1986-1991 are not kept here): a fixed zone is exact for every time the
// platform shows. UTC is known too, for a platform run elsewhere and for tests.
namespace velkor::platform {

struct PlatformTimeZone::Zone {
  std::chrono::seconds offset{0};  // east of UTC
};

namespace {

struct FixedZone {
  std::string_view name;
  std::chrono::seconds offset;
};

constexpr std::array kFixedZones = {
    FixedZone{"Asia/Shanghai", std::chrono::hours(8)},
    FixedZone{"Asia/Chongqing", std::chrono::hours(8)},
    FixedZone{"Asia/Chungking", std::chrono::hours(8)},
    FixedZone{"Asia/Harbin", std::chrono::hours(8)},
    FixedZone{"PRC", std::chrono::hours(8)},
    FixedZone{"UTC", std::chrono::hours(0)},
    FixedZone{"Etc/UTC", std::chrono::hours(0)},
    FixedZone{"Etc/GMT", std::chrono::hours(0)},
    FixedZone{"GMT", std::chrono::hours(0)},
};

// Days from the civil date, normalising fields out of their range (month 13, day 0) the
// way the tz database's readers do: into the next or previous month or year.
std::chrono::sys_days CivilDays(int year, int month, int day) {
  const int monthsFromZero = month - 1;
  const int yearCarry = monthsFromZero >= 0 ? monthsFromZero / 12 : -((11 - monthsFromZero) / 12);
  const int normalisedMonth = monthsFromZero - yearCarry * 12 + 1;
  const std::chrono::year_month_day first{std::chrono::year(year + yearCarry),
                                          std::chrono::month(static_cast<unsigned>(normalisedMonth)),
                                          std::chrono::day(1)};
  return std::chrono::sys_days(first) + std::chrono::days(day - 1);
}

}  // namespace

std::shared_ptr<const PlatformTimeZone::Zone> PlatformTimeZone::LoadZone(std::string_view name) {
  for (const FixedZone& known : kFixedZones) {
    if (known.name == name) return std::make_shared<Zone>(Zone{known.offset});
  }
  return nullptr;
}

std::string_view PlatformTimeZone::UnknownZoneAdvice() {
  return "（Windows 版认得的时区：Asia/Shanghai、Asia/Chongqing、Asia/Harbin、PRC、UTC）";
}

std::chrono::sys_seconds PlatformTimeZone::ToInstant(const LocalDateTime& local) const {
  const std::chrono::sys_seconds civil = CivilDays(local.year, local.month, local.day) +
                                         std::chrono::hours(local.hour) + std::chrono::minutes(local.minute) +
                                         std::chrono::seconds(local.second);
  return civil - m_zone->offset;
}

LocalDateTime PlatformTimeZone::ToLocal(std::chrono::sys_seconds instant) const {
  const std::chrono::sys_seconds civil = instant + m_zone->offset;
  const std::chrono::sys_days days = std::chrono::floor<std::chrono::days>(civil);
  const std::chrono::year_month_day date(days);
  const std::chrono::hh_mm_ss time(civil - days);
  return {static_cast<int>(date.year()),
          static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day())),
          static_cast<int>(time.hours().count()),
          static_cast<int>(time.minutes().count()),
          static_cast<int>(time.seconds().count())};
}

}  // namespace velkor::platform
