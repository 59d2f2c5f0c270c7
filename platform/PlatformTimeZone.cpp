// SPDX-License-Identifier: MIT
#include "PlatformTimeZone.h"

#include <cstdlib>

#include <cctz/civil_time.h>
#include <cctz/time_zone.h>

namespace velkor::platform {

struct PlatformTimeZone::Zone {
  cctz::time_zone tz;
};

namespace {

// Names of the tz database only: segments of letters, digits, "_", "+" and "-" joined by
// "/". A path ("../x", "/etc/...") must not lead the loader to read another file.
bool IsZoneName(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t slash = name.find('/', begin);
    const std::string_view segment = name.substr(begin, slash == std::string_view::npos ? slash : slash - begin);
    if (segment.empty() || segment.front() == '.' || segment.front() == '-') return false;
    for (const char c : segment) {
      const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '+' || c == '-';
      if (!allowed) return false;
    }
    if (slash == std::string_view::npos) return true;
    begin = slash + 1;
  }
}

}  // namespace

PlatformTimeZone::PlatformTimeZone(std::string name, std::shared_ptr<const Zone> zone)
    : m_name(std::move(name)), m_zone(std::move(zone)) {}

std::optional<PlatformTimeZone> PlatformTimeZone::Load(std::string_view name) {
  if (!IsZoneName(name)) return std::nullopt;
  auto zone = std::make_shared<Zone>();
  if (!cctz::load_time_zone(std::string(name), &zone->tz)) return std::nullopt;
  return PlatformTimeZone(std::string(name), std::move(zone));
}

std::chrono::sys_seconds PlatformTimeZone::ToInstant(const LocalDateTime& local) const {
  const cctz::civil_second civil(local.year, local.month, local.day, local.hour, local.minute, local.second);
  return m_zone->tz.lookup(civil).pre;
}

LocalDateTime PlatformTimeZone::ToLocal(std::chrono::sys_seconds instant) const {
  const cctz::civil_second civil = cctz::convert(instant, m_zone->tz);
  return {static_cast<int>(civil.year()), civil.month(), civil.day(), civil.hour(), civil.minute(), civil.second()};
}

std::string_view DefaultPlatformTimeZoneName() { return VELKOR_PLATFORM_TZ_DEFAULT; }

PlatformTimeZoneChoice ChoosePlatformTimeZone() {
  return ChoosePlatformTimeZone([](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  });
}

PlatformTimeZoneChoice ChoosePlatformTimeZone(const EnvironmentVariable& environment) {
  std::string name(DefaultPlatformTimeZoneName());
  if (const std::optional<std::string> chosen = environment("VELKOR_PLATFORM_TZ"); chosen && !chosen->empty()) {
    name = *chosen;
  }
  if (std::optional<PlatformTimeZone> zone = PlatformTimeZone::Load(name)) return {std::move(zone), {}};
  return {std::nullopt, "平台时区“" + name +
                            "”不是时区数据库中的时区（例如 Asia/Shanghai）；请检查 VELKOR_PLATFORM_TZ，"
                            "并确认已安装 tzdata"};
}

}  // namespace velkor::platform
