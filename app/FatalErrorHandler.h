// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace velkor::app {

class Dialogs;

// The program's last resort after an error it cannot go on from: one fixed error box
// with a code, then the end of the process with status 0. Crash signals cannot show a
// window from where they strike, so every path re-executes the program file in a mode
// that only shows the box (execve is safe inside a signal handler and ends every
// thread). The codes: a crash signal gives its number (SIGSEGV 11, SIGABRT 6, ...), an
// uncaught exception kUncaughtExceptionCode, a fatal Qt message kFatalQtMessageCode.
inline constexpr int kUncaughtExceptionCode = 1000;
inline constexpr int kFatalQtMessageCode = 1001;

// The command-line switch of the box mode: "<program> --fatal-error-box <code>".
inline constexpr char kFatalErrorBoxSwitch[] = "--fatal-error-box";

// Installs the handlers for std::terminate, fatal Qt messages and SIGSEGV, SIGBUS,
// SIGFPE, SIGILL and SIGABRT. Call once, early, on the main thread.
void InstallFatalErrorHandler();

// The box's text for a code.
[[nodiscard]] QString FatalErrorText(int code);

// The code when the arguments ask for the box mode.
[[nodiscard]] std::optional<int> FatalErrorBoxCode(int argc, const char* const* argv);

// The box mode starts with every signal unblocked, whatever the failed thread had
// blocked when it re-executed the program.
void ClearInheritedSignalMask();

// The box mode's work: the box, closed by the user; the caller then ends with 0.
void ShowFatalErrorBox(Dialogs& dialogs, int code);

}  // namespace velkor::app
