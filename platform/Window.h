// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "settings/Settings.h"

namespace velkor {

// The palette of the two logs, as Windows colour values (0x00BBGGRR).
enum class Colour : std::uint32_t {
  Red = 0x0000FF,
  Purple = 0x800080,
  Blue = 0xFF0000,
  Violet = 0xFF0090,
  Black = 0x000000,
  Notice = 0x606060,  // dark grey: the program's own notices, never a work event
};

// Everything the engine needs from the window. The desktop application implements it
// by marshalling each call to the main thread, synchronously and in order; the headless
// runner and the tests implement it directly. All texts are GBK bytes.
class Window {
 public:
  virtual ~Window() = default;

  // Live settings: each read returns the field as its control shows it at that moment.
  virtual std::string ReadText(std::string settings::Settings::*field) = 0;
  virtual bool ReadFlag(bool settings::Settings::*field) = 0;
  virtual int ReadShopArea() = 0;
  virtual bool ReadZone(int item) = 0;

  // 编辑框_已抢任务数: written by the engine, read by the scan loop; not a setting.
  virtual std::string GrabbedCountText() = 0;
  virtual void SetGrabbedCountText(const std::string& text) = 0;

  // The activity log (超级编辑框1) and the accepted-task list (超级编辑框2).
  virtual void AppendLog(const std::string& text, Colour colour) = 0;
  virtual void AppendAccepted(const std::string& text, Colour colour) = 0;

  // 按钮_开始: caption and enabled state.
  virtual void SetStartButton(const std::string& caption, bool enabled) = 0;

  // A modal message box with an OK button and no icon; returns when it is closed.
  virtual void ShowMessage(const std::string& title, const std::string& text) = 0;

  // Notifications of a won task; none of them holds up the caller.
  virtual void FlashTray(int flashes) = 0;
  virtual void ShowBalloon(const std::string& title, const std::string& text, int iconKind, int displayMs,
                           bool autoHide) = 0;
  virtual void PlaySound(const std::string& path) = 0;
};

}  // namespace velkor
