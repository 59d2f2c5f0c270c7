// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>

#include "engine/EngineEvents.h"
#include "platform/PlatformClient.h"

namespace velkor::engine {

// Says in the activity log what the platform client found, one line each per spell of a
// step, and sends the reachability events:
//   "连接平台失败：连接被拒绝，0.5 秒后重试\r\n"                   (red, a failure spell begins)
//   "平台已恢复应答，中断了 12.5 秒\r\n"                           (red, it ends)
//   "平台要求放慢请求（HTTP 429），2 秒后再试\r\n"                 (grey, a spell of 429/503 begins)
class PlatformHealthLog final : public platform::PlatformWatch {
 public:
  explicit PlatformHealthLog(EngineEvents& events) : m_events(events) {}

  void StepFailing(platform::Step step, const std::string& reason, std::chrono::milliseconds pause) override;
  void StepAnswering(platform::Step step, std::chrono::milliseconds downFor) override;
  void StepSlowedDown(platform::Step step, const std::string& reason, std::chrono::milliseconds pause) override;
  void Unreachable(const std::string& reason) override;
  void Reachable(std::chrono::milliseconds downFor) override;

 private:
  EngineEvents& m_events;
};

// Seconds with at most one decimal, without a trailing ".0": 500 ms "0.5", 30000 ms "30".
[[nodiscard]] std::string SecondsText(std::chrono::milliseconds duration);

}  // namespace velkor::engine
