// SPDX-License-Identifier: MIT
#include "WebPage.h"

#include <windows.h>

#include <shellapi.h>

#include "WideText.h"

namespace velkor::win {

std::wstring LoginPageUrl(std::string_view platformBaseUrl) {
  return WideFromUtf8(platformBaseUrl) + L"/platform/login.asp?chuli=login";
}

bool IsWebAddress(std::wstring_view url) {
  std::wstring_view rest;
  if (url.starts_with(L"http://")) {
    rest = url.substr(7);
  } else if (url.starts_with(L"https://")) {
    rest = url.substr(8);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == L'/') return false;
  for (wchar_t c : rest) {
    // Spaces, control characters, quotes, angle brackets, the backslash, ^, ` and | are refused,
    // so the address reaches ShellExecuteW only as one plain URL.
    if (c <= L' ' || c == L'"' || c == L'<' || c == L'>' || c == L'\\' || c == L'^' || c == L'`' || c == L'|' ||
        c == 0x7F) {
      return false;
    }
  }
  return true;
}

bool OpenInDefaultBrowser(std::wstring_view url) {
  if (!IsWebAddress(url)) return false;
  const std::wstring address(url);
  const auto result =
      reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW returns a value greater than 32 on success and an error code of 32 or less
  // otherwise.
  return result > 32;
}

}  // namespace velkor::win
