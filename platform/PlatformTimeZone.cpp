// SPDX-License-Identifier: MIT
#include "PlatformTimeZone.h"

#include "system/Environment.h"

namespace velkor::platform {

namespace {

// Names of the tz database only: segments of letters, digits, "_", "+" and "-" joined by
// "/". A path ("../x", "/etc/...") must not lead the loader to read another file.
bool IsZoneName(std::string_view name) {
  // Empty names and names over 255 bytes are refused before any segment is looked at.
  if (name.empty() || name.size() > 255) return false;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t slash = name.find('/', begin);
    // A length of npos takes the rest of the name as the last segment.
    const std::string_view segment = name.substr(begin, slash == std::string_view::npos ? slash : slash - begin);
    // Empty segments (a leading, trailing or doubled slash) are refused. Example: "../x" fails on
    // its first segment's dot, while "Etc/GMT-8" passes because its '-' is not leading.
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
  // Validation comes first, so LoadZone only sees plain names; a valid name unknown to the build's
  // zone source still yields nothing.
  std::shared_ptr<const Zone> zone = LoadZone(name);
  if (!zone) return std::nullopt;
  return PlatformTimeZone(std::string(name), std::move(zone));
}

std::string_view DefaultPlatformTimeZoneName() { return VELKOR_PLATFORM_TZ_DEFAULT; }

PlatformTimeZoneChoice ChoosePlatformTimeZone() { return ChoosePlatformTimeZone(system::EnvironmentVariable); }

PlatformTimeZoneChoice ChoosePlatformTimeZone(const EnvironmentVariable& environment) {
  std::string name(DefaultPlatformTimeZoneName());
  // An empty value counts as unset and falls back to the build's zone.
  if (const std::optional<std::string> chosen = environment("VELKOR_PLATFORM_TZ"); chosen && !chosen->empty()) {
    name = *chosen;
  }
  if (std::optional<PlatformTimeZone> zone = PlatformTimeZone::Load(name)) return {std::move(zone), {}};
  // The refused name, from the environment or the build, is named back in the message, followed by
  // the build's own advice.
  return {std::nullopt, "平台时区“" + name +
                            "”不是时区数据库中的时区（例如 Asia/Shanghai）；请检查 VELKOR_PLATFORM_TZ" +
                            std::string(PlatformTimeZone::UnknownZoneAdvice())};
}

}  // namespace velkor::platform
