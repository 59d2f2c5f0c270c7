// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

#include "WindowThreadQueue.h"
#include "engine/EngineEvents.h"

namespace velkor::win {

class LogView;

// The caption and enabled state of 按钮_开始 for each state of the work.
struct StartButtonLook {
  std::wstring caption;
  bool enabled = true;
};
[[nodiscard]] StartButtonLook StartButtonLookOf(engine::WorkState state);

// What the window does with the engine's events, on its own thread.
struct EventTargets {
  LogView* activityLog = nullptr;
  LogView* acceptedList = nullptr;
  std::function<void(const StartButtonLook&)> showStartButton;
  std::function<void(int)> showGrabbedCount;
  // A box with an OK button and no icon; returns when the user has closed it.
  std::function<void(const std::wstring& title, const std::wstring& text)> showMessage;
  // The tray's flashing and balloon, and the sound when 选择框_任务提示 is ticked.
  std::function<void()> announceWin;
};

// The engine's events carried out on the window's thread, in the order sent (through the
// WindowThreadQueue). The work thread waits only where it needs the window: a message box
// it needs closed, and the return to Idle, which finds every event before it shown (the
// exit sequence ends the program only after that). Texts cross as GBK and are converted
// on the sending thread.
class WindowEngineEvents final : public engine::EngineEvents {
 public:
  WindowEngineEvents(WindowThreadQueue& queue, EventTargets targets);

  void AppendLog(const std::string& text, engine::Colour colour) override;
  void AppendAccepted(const std::string& text, engine::Colour colour) override;
  void WorkStateChanged(engine::WorkState state) override;
  void GrabbedCountChanged(int count) override;
  void ShowMessage(const std::string& title, const std::string& text) override;
  void TaskWon(const grabbing::TaskRecord& task, std::chrono::milliseconds reaction) override;
  void ReportProblem(const std::string& text) override;

 private:
  WindowThreadQueue& m_queue;
  EventTargets m_targets;
};

}  // namespace velkor::win
