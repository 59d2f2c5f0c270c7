// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <cstddef>
#include <filesystem>

#include "WindowEventQueue.h"
#include "engine/EngineEvents.h"

namespace velkor::app {

class Dialogs;
class SoundPlayer;
class TrayPort;
struct MainWindowForm;

// The caption and enabled state of 按钮_开始 for each state of the work.
struct StartButtonLook {
  QString caption;
  bool enabled = true;
};
[[nodiscard]] StartButtonLook StartButtonLookOf(engine::WorkState state);

// The engine's events shown on the Qt main window. Each event is carried out on the main
// thread, in the order sent: at once when sent there; from the work thread through a
// bounded queue (WindowEventQueue), so that the scan does not wait for the window to draw
// its lines. The work thread waits only where it needs the window: a message box it needs
// closed, and the return to Idle at the end of the work, which finds every event before it
// shown (the exit sequence ends the program only after that). Texts cross as GBK.
class QtEngineEvents final : public QObject, public engine::EngineEvents {
  Q_OBJECT

 public:
  // Lives on the main thread, as the controls do. The run directory holds the default
  // alert sound WAV/ring.wav.
  QtEngineEvents(const MainWindowForm& form, Dialogs& dialogs, TrayPort& tray, SoundPlayer& sound,
                 std::filesystem::path runDirectory,
                 std::size_t queueCapacity = WindowEventQueue::kDefaultCapacity);

  void AppendLog(const std::string& text, engine::Colour colour) override;
  void AppendAccepted(const std::string& text, engine::Colour colour) override;
  // Waits for the window when the state returns to Idle.
  void WorkStateChanged(engine::WorkState state) override;
  void GrabbedCountChanged(int count) override;
  // Waits until the box is closed.
  void ShowMessage(const std::string& title, const std::string& text) override;
  // Flashes the tray icon 20 times, shows the balloon and, when 选择框_任务提示 is ticked,
  // plays the chosen sound file or the default one.
  void TaskWon(const grabbing::TaskRecord& task, std::chrono::milliseconds reaction) override;
  void ReportProblem(const std::string& text) override;
  // The activity log already says what the other events tell.

 private:
  void ShowWorkState(engine::WorkState state);
  void AnnounceWin();

  const MainWindowForm& m_form;
  Dialogs& m_dialogs;
  TrayPort& m_tray;
  SoundPlayer& m_sound;
  std::filesystem::path m_runDirectory;
  WindowEventQueue m_queue;  // last: what it still holds at the end is carried out with the members above
};

}  // namespace velkor::app
