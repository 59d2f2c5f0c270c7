// SPDX-License-Identifier: MIT
#include "MessageBoxes.h"

#include <commdlg.h>

#include <vector>

namespace velkor::win {

// Only Stop and Information add an icon style; Icon::None leaves a plain box with an OK button.
void SystemMessageBoxes::Show(HWND owner, const std::wstring& title, const std::wstring& text, Icon icon) {
  UINT style = MB_OK;
  if (icon == Icon::Stop) style |= MB_ICONSTOP;
  if (icon == Icon::Information) style |= MB_ICONINFORMATION;
  MessageBoxW(owner, text.c_str(), title.c_str(), style);
}

std::wstring SystemMessageBoxes::ChooseOpenFile(HWND owner, const std::wstring& directory, const std::wstring& filter) {
  // The buffer starts as all NULs, so the dialog opens with an empty file-name box. Its 32768 wide
  // characters also bound the longest path the dialog can return.
  std::vector<wchar_t> file(32768, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();  // pairs of description and pattern, each ended by a NUL
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = directory.c_str();
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_NOCHANGEDIR;
  // Cancel, or any failure of the dialog, yields the empty string.
  if (!GetOpenFileNameW(&dialog)) return {};
  // The dialog writes the chosen path NUL-terminated, so building the string from data() stops at
  // that NUL.
  return file.data();
}

}  // namespace velkor::win
