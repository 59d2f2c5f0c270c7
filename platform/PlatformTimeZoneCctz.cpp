// SPDX-License-Identifier: MIT
#include <cctz/civil_time.h>
#include <cctz/time_zone.h>

#include "platform/PlatformTimeZone.h"

// The zones of the tz database, read through CCTZ from the system's tz files.
namespace velkor::platform {

struct PlatformTimeZone::Zone {
  cctz::time_zone tz;
};

std::shared_ptr<const PlatformTimeZone::Zone> PlatformTimeZone::LoadZone(std::string_view name) {
  auto zone = std::make_shared<Zone>();
  // A failed load gives nullptr, which Load turns into nothing; every copy of the PlatformTimeZone
  // shares this one Zone.
  if (!cctz::load_time_zone(std::string(name), &zone->tz)) return nullptr;
  return zone;
}

std::string_view PlatformTimeZone::UnknownZoneAdvice() { return "，并确认已安装 tzdata"; }

std::chrono::sys_seconds PlatformTimeZone::ToInstant(const LocalDateTime& local) const {
  const cctz::civil_second civil(local.year, local.month, local.day, local.hour, local.minute, local.second);
  // The pre field uses the offset in force before a transition, which gives the earlier offset for
  // a skipped time and the first occurrence for a repeated one.
  return m_zone->tz.lookup(civil).pre;
}

LocalDateTime PlatformTimeZone::ToLocal(std::chrono::sys_seconds instant) const {
  const cctz::civil_second civil = cctz::convert(instant, m_zone->tz);
  // The year of a CCTZ civil time is wider than int, hence the cast; the other fields are already
  // int.
  return {static_cast<int>(civil.year()), civil.month(), civil.day(), civil.hour(), civil.minute(), civil.second()};
}

}  // namespace velkor::platform
