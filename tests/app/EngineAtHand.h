// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include <QString>

#include "TypeText.h"
#include "app/MainWindowForm.h"
#include "engine/EngineConfig.h"
#include "grabbing/DateStamp.h"

// What the window tests around the real engine share: the engine's waits made short and
// its day fixed, and the settings the fake platform's account works with.
namespace velkor::app::testing {

inline engine::EngineConfig ShortWaitsConfig(const std::string& baseUrl, const std::filesystem::path& runDirectory) {
  using namespace std::chrono_literals;
  engine::EngineConfig config;
  config.baseUrl = baseUrl;
  config.runDirectory = runDirectory;
  config.request.timeout = 2s;
  config.pacing.throttlePause = 20ms;
  config.pacing.perDelaySecond = 10ms;
  config.pacing.idlePassPause = 5ms;
  config.pacing.claimRetryWait = 30ms;
  config.today = [] { return grabbing::LocalDate{2010, 6, 21}; };
  return config;
}

// An account the platform knows, Taobao, zone 0, the first praise mode, any deposit, typed
// into the window as a user does.
inline void FillWorkingSettings(const MainWindowForm& form, const QString& target) {
  TypeText(form.userName, QStringLiteral("demo"));
  TypeText(form.password, QStringLiteral("demo123"));
  TypeText(form.takerAccount, QStringLiteral("buyer"));
  TypeText(form.depositMin, QStringLiteral("0"));
  TypeText(form.depositMax, QStringLiteral("1000"));
  TypeText(form.targetCount, target);
  TypeText(form.perPublisherLimit, QStringLiteral("5"));
  form.shopArea->setCurrentIndex(1);
  form.zones->item(0)->setCheckState(Qt::Checked);
  form.praiseNowText->setChecked(true);
}

}  // namespace velkor::app::testing
