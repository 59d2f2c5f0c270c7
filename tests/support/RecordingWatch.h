// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "platform/PlatformClient.h"

namespace velkor::testing {

// Records what the platform client tells its watch, in order.
class RecordingWatch final : public platform::PlatformWatch {
 public:
  // One kind for each override below, recorded in the order the client calls them.
  enum class Kind { Failing, Answering, SlowedDown, Unreachable, Reachable };
  struct Call {
    Kind kind;
    // Unreachable and Reachable pass {} for the step.
    platform::Step step = platform::Step::Login;  // not for Unreachable/Reachable
    std::string reason;                           // GBK, for Failing, SlowedDown, Unreachable
    // Failing and SlowedDown store the pause here. Answering and Reachable store how long the
    // platform was down.
    std::chrono::milliseconds duration{0};        // the pause, or how long the spell lasted
  };

  void StepFailing(platform::Step step, const std::string& reason, std::chrono::milliseconds pause) override {
    Add({Kind::Failing, step, reason, pause});
  }
  void StepAnswering(platform::Step step, std::chrono::milliseconds downFor) override {
    Add({Kind::Answering, step, {}, downFor});
  }
  void StepSlowedDown(platform::Step step, const std::string& reason, std::chrono::milliseconds pause) override {
    Add({Kind::SlowedDown, step, reason, pause});
  }
  void Unreachable(const std::string& reason) override { Add({Kind::Unreachable, {}, reason, {}}); }
  void Reachable(std::chrono::milliseconds downFor) override { Add({Kind::Reachable, {}, {}, downFor}); }

  // A copy taken under the lock, so the client may keep adding calls from its own thread.
  [[nodiscard]] std::vector<Call> Calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
  }
  // Filters a copy from Calls, so the lock is not held while filtering.
  [[nodiscard]] std::vector<Call> CallsOf(Kind kind) const {
    std::vector<Call> found;
    for (const Call& call : Calls())
      if (call.kind == kind) found.push_back(call);
    return found;
  }

 private:
  // Unlike RecordingEvents, there is no condition variable, so a test can only read the calls
  // afterwards, not wait for them.
  void Add(Call call) {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
  }
  mutable std::mutex m_mutex;
  std::vector<Call> m_calls;
};

}  // namespace velkor::testing
