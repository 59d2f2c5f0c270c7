// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>

#include "engine/EngineEvents.h"
#include "platform/FailureBackOff.h"

namespace velkor::engine {

// Says in the activity log, in red, when the platform stops answering and when it answers
// again, one line each per spell, and sends the matching events:
//   "连接平台失败：连接被拒绝，0.5 秒后重试\r\n"
//   "平台已恢复应答，中断了 12.5 秒\r\n"
class PlatformHealthLog final : public platform::PlatformHealth {
 public:
  explicit PlatformHealthLog(EngineEvents& events) : m_events(events) {}

  void PlatformFailing(const http::HttpResult& failure, std::chrono::milliseconds pause) override;
  void PlatformAnswering(std::chrono::milliseconds downFor) override;

 private:
  EngineEvents& m_events;
};

// Seconds with at most one decimal, without a trailing ".0": 500 ms "0.5", 30000 ms "30".
[[nodiscard]] std::string SecondsText(std::chrono::milliseconds duration);

}  // namespace velkor::engine
