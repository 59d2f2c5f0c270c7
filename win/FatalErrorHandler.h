// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>

namespace velkor::win {

// The program's last resort after an error it cannot go on from: one fixed error box with
// a code, then the end of the process with status 0. The codes: an unhandled structured
// exception gives its exception code (an access violation 3221225477, 0xC0000005), an
// uncaught C++ exception kUncaughtExceptionCode.
inline constexpr unsigned long kUncaughtExceptionCode = 1000;

// SetUnhandledExceptionFilter and std::set_terminate. Call once, early, on the main thread.
void InstallFatalErrorHandler();
// The box's owner from now on (the main window once it exists; null: none).
void SetFatalErrorOwner(HWND owner);

// The box's text for a code.
[[nodiscard]] std::wstring FatalErrorText(unsigned long code);

// Shows the box (system-modal, error icon, OK) and ends the process with status 0.
[[noreturn]] void ShowFatalErrorAndExit(unsigned long code);

}  // namespace velkor::win
