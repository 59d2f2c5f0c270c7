// SPDX-License-Identifier: MIT
#include "FatalErrorProbe.h"

#include <windows.h>

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "win/FatalErrorHandler.h"
#include "win/WideText.h"

namespace velkor::win::testing {

namespace {

BOOL CALLBACK CollectText(HWND child, LPARAM text) {
  wchar_t part[1024] = {};
  GetWindowTextW(child, part, 1024);
  *reinterpret_cast<std::wstring*>(text) += part;
  *reinterpret_cast<std::wstring*>(text) += L"|";
  return TRUE;
}

// Waits for the error box, writes "title|texts of its controls|" and presses its OK.
void CloseTheBoxLikeAUser(std::string file) {
  for (int tries = 0; tries < 1000; ++tries) {
    if (HWND box = FindWindowW(nullptr, L"严重错误！！"); box != nullptr) {
      std::wstring seen = L"严重错误！！|";
      EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(&seen));
      std::ofstream(file, std::ios::binary) << Utf8FromWide(seen);
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      return;
    }
    Sleep(20);
  }
}

}  // namespace

std::optional<int> RunFatalErrorProbeIfAsked(int argc, char** argv) {
  if (argc != 4 || std::strcmp(argv[1], kFatalErrorProbeSwitch) != 0) return std::nullopt;
  InstallFatalErrorHandler();
  std::thread(CloseTheBoxLikeAUser, std::string(argv[3])).detach();
  if (std::strcmp(argv[2], "crash") == 0) {
    volatile int* volatile nowhere = nullptr;  // a store the compiler can neither see through nor drop
    *nowhere = 7;
  } else {
    // An exception nobody catches, on a thread of its own as the work's would be.
    std::thread([] { throw std::runtime_error("probe"); }).join();
  }
  return 1;  // not reached: the handler ends the process
}

}  // namespace velkor::win::testing
