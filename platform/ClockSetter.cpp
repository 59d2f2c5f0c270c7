// SPDX-License-Identifier: MIT
#include "ClockSetter.h"

#include "text/SystemErrorText.h"

namespace velkor::platform {

SystemClockSetter::SystemClockSetter(SetRealtime setRealtime) : m_setRealtime(std::move(setRealtime)) {}

ClockSetResult SystemClockSetter::SetTime(std::chrono::sys_seconds instant) {
  // Nanoseconds are 0, so the clock is set to the whole second; sys_seconds counts from the Unix
  // epoch, as time_t does.
  const timespec time{static_cast<time_t>(instant.time_since_epoch().count()), 0};
  // Any nonzero errno is a failure, and SystemErrorText turns it into the reason.
  if (const int error = m_setRealtime(time); error != 0) {
    return {false, error, "无法设置本机时钟：" + text::SystemErrorText(error)};
  }
  return {true, 0, {}};
}

}  // namespace velkor::platform
