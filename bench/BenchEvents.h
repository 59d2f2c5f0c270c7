// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <string>

#include "engine/EngineEvents.h"

namespace velkor::bench {

// Events that show nothing, so that a benchmark measures the engine and not a log; only
// the grabbed count is kept, for a benchmark that waits for a win's aftermath.
class BenchEvents final : public engine::EngineEvents {
 public:
  [[nodiscard]] int grabbedCount() const { return m_count.load(); }

  void GrabbedCountChanged(int count) override { m_count.store(count); }

 private:
  std::atomic<int> m_count{0};
};

}  // namespace velkor::bench
