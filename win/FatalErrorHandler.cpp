// SPDX-License-Identifier: MIT
#include "FatalErrorHandler.h"

#include <atomic>
#include <cstdio>
#include <exception>

namespace velkor::win {

namespace {

std::atomic<HWND> g_owner{nullptr};
std::atomic_flag g_shown = ATOMIC_FLAG_INIT;

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
  const unsigned long code =
      exception != nullptr && exception->ExceptionRecord != nullptr ? exception->ExceptionRecord->ExceptionCode : 0;
  ShowFatalErrorAndExit(code);
}

void OnTerminate() {
  std::fputs("velkor-grabber: uncaught exception\n", stderr);
  ShowFatalErrorAndExit(kUncaughtExceptionCode);
}

}  // namespace

void InstallFatalErrorHandler() {
  SetUnhandledExceptionFilter(OnUnhandledException);
  std::set_terminate(OnTerminate);
}

void SetFatalErrorOwner(HWND owner) { g_owner = owner; }

std::wstring FatalErrorText(unsigned long code) {
  return L"非常报谦，程序遇到严重的问题需要立即退出，错误代码:" + std::to_wstring(code) +
         L"\r\n\r\n这可能是由于一些文件的访问受到限制或者其它未知原因所导致。";
}

void ShowFatalErrorAndExit(unsigned long code) {
  // A second failing thread waits for the first box; the process ends with it.
  if (g_shown.test_and_set()) {
    for (;;) Sleep(INFINITE);
  }
  const std::wstring text = FatalErrorText(code);
  MessageBoxW(g_owner.load(), text.c_str(), L"严重错误！！", MB_OK | MB_SYSTEMMODAL | MB_ICONERROR);
  // Nothing is left to save (settings and history are written when they change); after a
  // fault the runtime's own clean-up could hang on a lock the failed thread held.
  TerminateProcess(GetCurrentProcess(), 0);
  ExitProcess(0);
}

}  // namespace velkor::win
