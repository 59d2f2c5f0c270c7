// SPDX-License-Identifier: MIT
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "FatalErrorProbe.h"

// The controls the program loads before its window: the common controls and RichEdit 4.1.
int main(int argc, char** argv) {
  if (const auto probe = velkor::win::testing::RunFatalErrorProbeIfAsked(argc, argv)) return *probe;
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  if (!InitCommonControlsEx(&controls) || LoadLibraryW(L"Msftedit.dll") == nullptr) return 3;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
