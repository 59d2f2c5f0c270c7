// SPDX-License-Identifier: MIT
#include "win/dialogs/CodeDialog.h"

#include <cstring>
#include <vector>

namespace velkor::win {
namespace {

// DLGTEMPLATE's parts after its fixed header are WORD arrays; the whole must be DWORD aligned.
void PutText(std::vector<WORD>& words, std::wstring_view text) {
  // Each UTF-16 code unit becomes one WORD, followed by a terminating zero.
  for (const wchar_t unit : text) words.push_back(static_cast<WORD>(unit));
  words.push_back(0);
}

}  // namespace

INT_PTR RunCodeDialog(HWND owner, std::wstring_view title, int widthDlu, int heightDlu, DLGPROC procedure,
                      LPARAM parameter) {
  DLGTEMPLATE header{};
  // With DS_SETFONT, the template must carry the point size and the font face, which are written
  // below.
  header.style = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  header.cdit = 0;  // every control is made in code
  // Sizes are in dialog units, stored as short because that is the template's field type.
  header.cx = static_cast<short>(widthDlu);
  header.cy = static_cast<short>(heightDlu);

  // The fixed header is copied in as whole WORDs; the static_assert below guarantees that its size
  // divides evenly.
  std::vector<WORD> words(sizeof header / sizeof(WORD));
  static_assert(sizeof header % sizeof(WORD) == 0);
  std::memcpy(words.data(), &header, sizeof header);
  words.push_back(0);  // no menu
  // A zero here selects the system's predefined dialog class.
  words.push_back(0);  // the dialog class
  PutText(words, title);
  words.push_back(9);  // DS_SETFONT: the point size, then the face
  PutText(words, L"MS Shell Dlg");
  // cdit is zero, so nothing follows; padding to an even WORD count rounds the template up to
  // whole DWORDs.
  if (words.size() % 2 != 0) words.push_back(0);

  // The modal loop runs inside this call. It returns the value the procedure passes to EndDialog,
  // or -1 when the dialog could not be created.
  return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(words.data()), owner,
                                 procedure, parameter);
}

HWND AddControl(HWND dialog, const wchar_t* windowClass, std::wstring_view text, DWORD style, DluRect place, int id,
                DWORD extendedStyle) {
  RECT rect{place.x, place.y, place.x + place.width, place.y + place.height};
  // Converts the rectangle from dialog units to pixels through the dialog's font, so controls
  // scale with that font.
  MapDialogRect(dialog, &rect);
  const std::wstring caption(text);
  // Child windows take their control id in the HMENU argument, which is why the id is cast to
  // HMENU.
  HWND control = CreateWindowExW(extendedStyle, windowClass, caption.c_str(), WS_CHILD | WS_VISIBLE | style, rect.left,
                                 rect.top, rect.right - rect.left, rect.bottom - rect.top, dialog,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  // A window made by CreateWindowExW starts with the system font, so it is given the dialog's
  // font. FALSE means no immediate redraw.
  if (control != nullptr) SendMessageW(control, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
  return control;
}

std::wstring ControlText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  // A missing control gives an empty text.
  if (control == nullptr) return {};
  // The +1 leaves room for the terminating NUL. The length GetWindowTextW returns then trims the
  // string: "abc" gets a buffer of 4 and ends with size 3.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace velkor::win
