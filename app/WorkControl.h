// SPDX-License-Identifier: MIT
#pragma once

namespace velkor::app {

// The engine as the window drives it: the Start button's click and the end of the
// work at exit. The program hands the grabbing engine in; tests a worker of their own.
class WorkControl {
 public:
  virtual ~WorkControl() = default;

  // The click of 按钮_开始; returns at once.
  virtual void OnStartClicked() = 0;
  // Asks the work thread to end at its next test of the stop flag.
  virtual void RequestStop() = 0;
  [[nodiscard]] virtual bool IsWorkRunning() const = 0;
  // Joins a work thread that has ended.
  virtual void JoinWork() = 0;
};

}  // namespace velkor::app
