// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>

#include "engine/EngineConfig.h"
#include "engine/EngineEvents.h"
#include "engine/GrabbedCount.h"
#include "engine/LiveSettings.h"
#include "engine/PlatformHealthLog.h"
#include "engine/StatisticsSlot.h"
#include "engine/StopFlag.h"
#include "http/StoppablePause.h"
#include "platform/FailureBackOff.h"
#include "platform/Login.h"
#include "platform/PlatformClient.h"
#include "platform/ThrottledSend.h"

namespace velkor::engine {

// What every step of the work shares: the front end's events and live settings, the
// platform, the stop flag with the reason for the stop, the pacing, the grabbed count, the
// back-off that spares a failing platform (the work thread alone uses it) and the run's
// statistics.
struct WorkContext {
  EngineEvents& events;
  const LiveSettings& settings;
  platform::PlatformClient platform;
  Pacing pacing;
  StopFlag stop;
  GrabbedCount grabbed;
  std::atomic<WorkEnd> end{WorkEnd::StoppedByUser};
  PlatformHealthLog health{events};
  platform::FailureBackOff backOff{pacing.failureBackOff, health};
  StatisticsSlot statistics;

  // Raises the stop flag; the first reason given since the start is the one reported.
  void StopBecause(WorkEnd why) {
    if (!stop.Raised()) end.store(why);
    stop.Raise();
  }
  [[nodiscard]] bool Stopped() const { return stop.Raised(); }

  // The account as the user has it now; each login attempt reads it afresh.
  [[nodiscard]] platform::CredentialsSource Account() const {
    return [this] {
      return platform::Credentials{settings.Text(&settings::Settings::userName),
                                   settings.Text(&settings::Settings::password)};
    };
  }
  // The pause after a throttle page (login, smart pacing); ends at once on a stop.
  [[nodiscard]] platform::ThrottleWait ThrottlePause(std::stop_token token) const {
    return [pause = pacing.throttlePause, token = std::move(token)] { http::StoppablePause(pause, token); };
  }
};

}  // namespace velkor::engine
