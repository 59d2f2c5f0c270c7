// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <filesystem>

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

// The engine's events shown on the Qt main window. Each event runs on the main thread:
// at once when sent there, otherwise handed over and waited for, so the work thread's
// events keep their order and are shown when the call returns. Texts cross as GBK.
class QtEngineEvents final : public QObject, public engine::EngineEvents {
  Q_OBJECT

 public:
  // Lives on the main thread, as the controls do. The run directory holds the default
  // alert sound WAV/ring.wav.
  QtEngineEvents(const MainWindowForm& form, Dialogs& dialogs, TrayPort& tray, SoundPlayer& sound,
                 std::filesystem::path runDirectory);

  void AppendLog(const std::string& text, engine::Colour colour) override;
  void AppendAccepted(const std::string& text, engine::Colour colour) override;
  void WorkStateChanged(engine::WorkState state) override;
  void GrabbedCountChanged(int count) override;
  void ShowMessage(const std::string& title, const std::string& text) override;
  // Flashes the tray icon 20 times, shows the balloon and, when 选择框_任务提示 is ticked,
  // plays the chosen sound file or the default one.
  void TaskWon(const grabbing::TaskRecord& task, std::chrono::milliseconds reaction) override;
  void ReportProblem(const std::string& text) override;
  // The activity log already says what the other events tell.

 private:
  template <class Call>
  void OnMainThread(Call&& call);

  const MainWindowForm& m_form;
  Dialogs& m_dialogs;
  TrayPort& m_tray;
  SoundPlayer& m_sound;
  std::filesystem::path m_runDirectory;
};

}  // namespace velkor::app
