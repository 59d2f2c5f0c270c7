// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

#include "platform/ClockSetter.h"
#include "settings/Settings.h"
#include "text/Encoding.h"

namespace velkor::bench {

// A clock setter that leaves the machine's clock alone: a benchmark times the engine, and
// never moves the clock of the machine it runs on.
class NoClockSetter final : public platform::ClockSetter {
 public:
  platform::ClockSetResult SetTime(std::chrono::sys_seconds) override { return {}; }
};

// The fake platform's demo account, taking every praise-now task of any deposit in every
// zone with no target in reach; each benchmark narrows what it measures from there.
inline settings::Settings DemoAccountSettings() {
  settings::Settings s;
  s.userName = text::Utf8ToGbk("demo");
  s.password = text::Utf8ToGbk("demo123");
  s.shopArea = 1;
  s.zones = {true, true, true, true};
  s.praiseNowText = true;
  s.depositMin = "0";
  s.depositMax = "1000";
  s.targetCount = "999999";
  return s;
}

}  // namespace velkor::bench
