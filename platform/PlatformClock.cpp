// SPDX-License-Identifier: MIT
#include "PlatformClock.h"

namespace velkor::platform {

PlatformClock::PlatformClock(PlatformTimeZone zone, LocalClock localClock)
    : m_zone(std::move(zone)), m_localClock(std::move(localClock)) {}

// The offset is read atomically on each call, so a UseOffset from another thread counts from the
// next reading.
std::chrono::system_clock::time_point PlatformClock::Now() const { return m_localClock() + Offset(); }

LocalDateTime PlatformClock::NowOnPlatform() const {
  // Floors to whole seconds first, since the zone converts sys_seconds only.
  return m_zone.ToLocal(std::chrono::floor<std::chrono::seconds>(Now()));
}

PlatformDate PlatformClock::Today() const {
  const LocalDateTime now = NowOnPlatform();
  return {now.year, now.month, now.day};
}

}  // namespace velkor::platform
