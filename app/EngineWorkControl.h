// SPDX-License-Identifier: MIT
#pragma once

#include "WorkControl.h"

namespace velkor::grabbing {
class Engine;
}

namespace velkor::app {

// The grabbing engine behind the window's Start button and exit.
class EngineWorkControl final : public WorkControl {
 public:
  explicit EngineWorkControl(grabbing::Engine& engine) : m_engine(engine) {}

  void OnStartClicked() override;
  void RequestStop() override;
  [[nodiscard]] bool IsWorkRunning() const override;
  void JoinWork() override;

 private:
  grabbing::Engine& m_engine;
};

}  // namespace velkor::app
