// SPDX-License-Identifier: MIT
#include "FatalErrorHandler.h"

#include <unistd.h>

#include <QtGlobal>
#include <array>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "Dialogs.h"

extern char** environ;

namespace velkor::app {

namespace {

// Everything the handlers need is prepared at installation: a signal handler may
// neither allocate nor take locks.
std::array<char, PATH_MAX> g_programPath{};
char g_switch[sizeof(kFatalErrorBoxSwitch)] = {};
QtMessageHandler g_previousMessageHandler = nullptr;

constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void WriteError(const char* text) {
  const ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
  static_cast<void>(ignored);
}

// Async-signal-safe: no allocation, only execve and _exit.
[[noreturn]] void ExecFatalErrorBox(int code) {
  char digits[16];
  char* p = digits + sizeof(digits);
  *--p = '\0';
  unsigned value = code < 0 ? 0u - static_cast<unsigned>(code) : static_cast<unsigned>(code);
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (code < 0) *--p = '-';

  char* argv[] = {g_programPath.data(), g_switch, p, nullptr};
  execve(g_programPath.data(), argv, environ);
  WriteError("velkor: the fatal error box could not be started\n");
  _exit(0);
}

void OnCrashSignal(int signal) { ExecFatalErrorBox(signal); }

void OnTerminate() {
  WriteError("velkor: uncaught exception\n");
  ExecFatalErrorBox(kUncaughtExceptionCode);
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (g_previousMessageHandler != nullptr) g_previousMessageHandler(type, context, message);
    return;
  }
  const QByteArray text = message.toLocal8Bit();
  WriteError("velkor: fatal: ");
  WriteError(text.constData());
  WriteError("\n");
  ExecFatalErrorBox(kFatalQtMessageCode);
}

}  // namespace

void InstallFatalErrorHandler() {
  std::memcpy(g_switch, kFatalErrorBoxSwitch, sizeof(kFatalErrorBoxSwitch));
  // The program file itself, even if it was started through a link or a relative path.
  const ssize_t length = readlink("/proc/self/exe", g_programPath.data(), g_programPath.size() - 1);
  if (length > 0) {
    g_programPath[static_cast<std::size_t>(length)] = '\0';
  } else {
    std::strcpy(g_programPath.data(), "/proc/self/exe");
  }

  std::set_terminate(OnTerminate);
  g_previousMessageHandler = qInstallMessageHandler(OnQtMessage);

  struct sigaction action {};
  action.sa_handler = OnCrashSignal;
  sigemptyset(&action.sa_mask);
  // The signal stays unblocked inside the handler, so the re-executed program does not
  // inherit it blocked; a second fault meanwhile gets the default action.
  action.sa_flags = SA_NODEFER | SA_RESETHAND;
  for (int signal : kCrashSignals) sigaction(signal, &action, nullptr);
}

QString FatalErrorText(int code) {
  return QStringLiteral("非常报谦，程序遇到严重的问题需要立即退出，错误代码:") + QString::number(code) +
         QStringLiteral("\r\n\r\n这可能是由于一些文件的访问受到限制或者其它未知原因所导致。");
}

std::optional<int> FatalErrorBoxCode(int argc, const char* const* argv) {
  if (argc != 3 || std::strcmp(argv[1], kFatalErrorBoxSwitch) != 0) return std::nullopt;
  char* end = nullptr;
  const long code = std::strtol(argv[2], &end, 10);
  if (end == argv[2] || *end != '\0' || code < INT_MIN || code > INT_MAX) return std::nullopt;
  return static_cast<int>(code);
}

void ClearInheritedSignalMask() {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

void ShowFatalErrorBox(Dialogs& dialogs, int code) {
  dialogs.ShowMessage(QStringLiteral("严重错误！！"), FatalErrorText(code), Dialogs::Icon::Stop);
}

}  // namespace velkor::app
