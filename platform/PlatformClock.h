// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/ClockText.h"
#include "platform/PlatformTimeZone.h"

namespace velkor::platform {

struct PlatformDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  bool operator==(const PlatformDate&) const = default;
};

// The platform's time as the program uses it: the computer's clock plus the offset kept
// when the clock could not be set (0 when it was set, or before any sync), read in the
// platform's zone. The list pages' date stamp and the history's day come from here, so
// they are the platform's even on a computer whose clock or zone differs. The offset may
// be changed by one thread while others read.
class PlatformClock {
 public:
  using LocalClock = std::function<std::chrono::system_clock::time_point()>;

  explicit PlatformClock(
      PlatformTimeZone zone, LocalClock localClock = [] { return std::chrono::system_clock::now(); });

  [[nodiscard]] const PlatformTimeZone& Zone() const { return m_zone; }

  // The computer's clock as it is.
  [[nodiscard]] std::chrono::system_clock::time_point LocalNow() const { return m_localClock(); }

  // The platform's time: the computer's clock plus the offset.
  [[nodiscard]] std::chrono::system_clock::time_point Now() const;

  // The platform's clock face and its date.
  [[nodiscard]] LocalDateTime NowOnPlatform() const;
  [[nodiscard]] PlatformDate Today() const;

  [[nodiscard]] std::chrono::seconds Offset() const { return std::chrono::seconds(m_offsetSeconds.load()); }

  // The clock was set: platform time is the computer's clock again.
  void ClockWasSet() {
    m_offsetSeconds.store(0);
    m_offsetInUse.store(false);
  }

  // The clock was left alone: platform time is the computer's clock plus offset from now
  // on. Returns whether this is the first time since the start or the last ClockWasSet,
  // so that saying so is done once.
  bool UseOffset(std::chrono::seconds offset) {
    m_offsetSeconds.store(offset.count());
    return !m_offsetInUse.exchange(true);
  }

 private:
  PlatformTimeZone m_zone;
  LocalClock m_localClock;
  std::atomic<std::int64_t> m_offsetSeconds{0};
  std::atomic<bool> m_offsetInUse{false};
};

}  // namespace velkor::platform
