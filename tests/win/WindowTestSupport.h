// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <richedit.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/LiveSettings.h"
#include "settings/PasswordStore.h"
#include "support/TempDir.h"
#include "win/MainWindow.h"
#include "win/MessageBoxes.h"

// What the tests of the Windows window share: boxes that are recorded instead of shown,
// a message pump with a bound, and the window on a settings file of its own.
namespace velkor::win::testing {

struct RecordedBox {
  std::wstring title;
  std::wstring text;
};

class RecordingBoxes final : public MessageBoxes {
 public:
  void Show(HWND, const std::wstring& title, const std::wstring& text, Icon = Icon::None) override {
    boxes.push_back({title, text});
  }
  std::wstring ChooseOpenFile(HWND, const std::wstring& directory, const std::wstring&) override {
    askedDirectory = directory;
    return chosenFile;
  }

  std::vector<RecordedBox> boxes;
  std::wstring chosenFile;  // empty: the user cancels
  std::wstring askedDirectory;
};

// Handles the thread's messages until done() holds or bound has passed; true when it holds.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds bound = std::chrono::milliseconds(10000)) {
  const auto end = std::chrono::steady_clock::now() + bound;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) continue;  // the window's end, which the test looks at itself
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// The plain text of a log, one CR per line break as RichEdit keeps it.
inline std::wstring LogText(HWND richEdit) {
  GETTEXTLENGTHEX how{GTL_NUMCHARS | GTL_PRECISE, 1200};
  const auto length =
      static_cast<std::size_t>(SendMessageW(richEdit, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&how), 0));
  std::wstring text(length + 1, L'\0');
  GETTEXTEX get{};
  get.cb = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  get.flags = GT_DEFAULT;
  get.codepage = 1200;
  const auto got =
      SendMessageW(richEdit, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(got));
  return text;
}

// The character format at a position of a log.
inline CHARFORMAT2W FormatAt(HWND richEdit, LONG position) {
  CHARRANGE one{position, position + 1};
  SendMessageW(richEdit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&one));
  CHARFORMAT2W format{};
  format.cbSize = sizeof(format);
  SendMessageW(richEdit, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  return format;
}

// The main window on a settings file in a directory of its own, with recorded boxes.
class WindowFixture {
 public:
  explicit WindowFixture(std::string platformBaseUrl = "http://127.0.0.1:9") {
    window = std::make_unique<MainWindow>(GetModuleHandleW(nullptr),
                                          MainWindowConfig{settingsFile(), std::move(platformBaseUrl), {}}, live,
                                          passwords, boxes);
    ShowWindow(window->handle(), SW_SHOWNORMAL);
  }

  [[nodiscard]] std::filesystem::path settingsFile() const { return directory.path() / "Configuration.dll"; }
  [[nodiscard]] HWND Control(ControlId id) const { return window->form()[id]; }
  // Types a text into an edit box as the window sees it (its change notification follows).
  void Type(ControlId id, const std::wstring& text) const { SetWindowTextW(Control(id), text.c_str()); }

  velkor::testing::TempDir directory;
  engine::LiveSettings live;
  settings::MemoryPasswordStore passwords;
  RecordingBoxes boxes;
  std::unique_ptr<MainWindow> window;
};

}  // namespace velkor::win::testing
