// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include "platform/Window.h"

namespace velkor::app {

class Dialogs;
class LiveSettings;
class SoundPlayer;
class TrayPort;
struct MainWindowForm;

// The engine's window on the Qt main window. Settings reads come from the live copy
// and never wait for the main thread; every other call runs on the main thread: at
// once when made there, otherwise handed over and waited for, so the work thread's
// writes keep their order and are done when the call returns. Texts cross as GBK.
class QtWindow final : public QObject, public Window {
  Q_OBJECT

 public:
  // Lives on the main thread, as the controls do.
  QtWindow(const MainWindowForm& form, LiveSettings& live, Dialogs& dialogs, TrayPort& tray, SoundPlayer& sound);

  std::string ReadText(std::string settings::Settings::*field) override;
  bool ReadFlag(bool settings::Settings::*field) override;
  int ReadShopArea() override;
  bool ReadZone(int item) override;

  std::string GrabbedCountText() override;
  void SetGrabbedCountText(const std::string& text) override;

  void AppendLog(const std::string& text, Colour colour) override;
  void AppendAccepted(const std::string& text, Colour colour) override;

  void SetStartButton(const std::string& caption, bool enabled) override;

  void ShowMessage(const std::string& title, const std::string& text) override;

  void FlashTray(int flashes) override;
  void ShowBalloon(const std::string& title, const std::string& text, int iconKind, int displayMs,
                   bool autoHide) override;
  void PlaySound(const std::string& path) override;

 private:
  template <class Call>
  void OnMainThread(Call&& call);

  const MainWindowForm& m_form;
  LiveSettings& m_live;
  Dialogs& m_dialogs;
  TrayPort& m_tray;
  SoundPlayer& m_sound;
};

}  // namespace velkor::app
