// SPDX-License-Identifier: MIT
#pragma once

namespace velkor::engine {

// The Start/Stop control as a front end drives it, and the wait for the work at exit.
class StartStop {
 public:
  virtual ~StartStop() = default;

  // The Start/Stop click of a front end (Ctrl-C in the headless runner is a click while working):
  // starts when idle, asks for a stop otherwise. Returns at once.
  virtual void OnStartClicked() = 0;
  // Asks the work to end at its next check (the window is closing).
  virtual void RequestStop() = 0;
  // True until the work thread has sent its last event.
  [[nodiscard]] virtual bool IsWorkRunning() const = 0;
  // Joins a work thread that has ended.
  virtual void JoinWork() = 0;
};

}  // namespace velkor::engine
