// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ClockText.h"

namespace velkor::platform {

// The time zone in which the platform shows its times (its clock page, its days): a zone
// of the tz database, read without touching the process's own zone (TZ), so that a server
// kept in UTC still reads the platform's "9:05" as 9:05 in the platform's zone. On Linux
// every zone of the system's tz files; on Windows, which has no tz files, China's and UTC.
class PlatformTimeZone {
 public:
  // The zone of that name in the tz database ("Asia/Shanghai", "UTC"); nothing when the
  // name is not a zone there or not a plain zone name.
  [[nodiscard]] static std::optional<PlatformTimeZone> Load(std::string_view name);

  [[nodiscard]] const std::string& Name() const { return m_name; }

  // The instant at which the platform's clock shows this local time. A time skipped when
  // summer time begins counts with the offset before the change; a time that occurs twice
  // when it ends means its first occurrence.
  [[nodiscard]] std::chrono::sys_seconds ToInstant(const LocalDateTime& local) const;

  // What the platform's clock shows at the instant.
  [[nodiscard]] LocalDateTime ToLocal(std::chrono::sys_seconds instant) const;

  // What the user should check when a name is not a zone here (Chinese, UTF-8, starting
  // with its punctuation).
  [[nodiscard]] static std::string_view UnknownZoneAdvice();

 private:
  struct Zone;
  PlatformTimeZone(std::string name, std::shared_ptr<const Zone> zone);
  // The system's part (PlatformTimeZoneCctz.cpp, PlatformTimeZoneFixed.cpp): the zone of
  // a valid name, nullptr when there is none.
  static std::shared_ptr<const Zone> LoadZone(std::string_view name);
  std::string m_name;
  std::shared_ptr<const Zone> m_zone;
};

// The build's platform zone (the CMake cache variable VELKOR_PLATFORM_TZ).
[[nodiscard]] std::string_view DefaultPlatformTimeZoneName();

struct [[nodiscard]] PlatformTimeZoneChoice {
  std::optional<PlatformTimeZone> zone;
  std::string error;  // Chinese (UTF-8), when the named zone cannot be used
};

// Reads one environment variable; nothing when it is not set. Injected by tests.
using EnvironmentVariable = std::function<std::optional<std::string>(const char* name)>;

// The environment variable VELKOR_PLATFORM_TZ when set and not empty, else the build's
// zone. A name that is not a zone is refused, not replaced by a guess.
[[nodiscard]] PlatformTimeZoneChoice ChoosePlatformTimeZone(const EnvironmentVariable& environment);

// As above, from the process's environment.
[[nodiscard]] PlatformTimeZoneChoice ChoosePlatformTimeZone();

}  // namespace velkor::platform
