// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>

namespace velkor::win {

// The window's message boxes and its file dialog, behind one interface so that tests
// record them instead of waiting for a user.
class MessageBoxes {
 public:
  enum class Icon { None, Stop, Information };

  virtual ~MessageBoxes() = default;
  // An OK box; returns when the user has closed it.
  virtual void Show(HWND owner, const std::wstring& title, const std::wstring& text, Icon icon = Icon::None) = 0;
  // The open-file dialog: the chosen file's full path, or empty when cancelled.
  virtual std::wstring ChooseOpenFile(HWND owner, const std::wstring& directory, const std::wstring& filter) = 0;
};

// The system's boxes (MessageBoxW, GetOpenFileNameW).
class SystemMessageBoxes final : public MessageBoxes {
 public:
  void Show(HWND owner, const std::wstring& title, const std::wstring& text, Icon icon = Icon::None) override;
  std::wstring ChooseOpenFile(HWND owner, const std::wstring& directory, const std::wstring& filter) override;
};

}  // namespace velkor::win
