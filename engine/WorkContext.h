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
#include "platform/Login.h"
#include "platform/PlatformClient.h"

namespace velkor::engine {

// What every step of the work shares: the front end's events and live settings, the
// platform (every exchange goes through its client, which keeps a failing or throttling
// platform from being hammered; the work thread alone uses it), the stop flag with the reason
// for the stop, the pacing figures, the grabbed count and the run's statistics.
struct WorkContext {
  WorkContext(EngineEvents& e, const LiveSettings& s, http::RequestEngine& requests, std::string baseUrl, Pacing p)
      : events(e), settings(s), pacing(p), health(e), platform(requests, std::move(baseUrl), p.Exchanges(), health) {}

  EngineEvents& events;
  const LiveSettings& settings;
  Pacing pacing;
  PlatformHealthLog health;
  platform::PlatformClient platform;
  StopFlag stop;
  GrabbedCount grabbed;
  std::atomic<WorkEnd> end{WorkEnd::StoppedByUser};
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
};

}  // namespace velkor::engine
