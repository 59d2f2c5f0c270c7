// SPDX-License-Identifier: MIT
#include <io.h>
#include <windows.h>

#include <string>

#include "cli/HiddenInput.h"
#include "system/WipeMemory.h"

namespace velkor::cli {
namespace {

// Set before the handler is installed and read only by it.
HANDLE g_console = INVALID_HANDLE_VALUE;
DWORD g_savedMode = 0;

// Ctrl-C or a closed window during the prompt: the echo comes back, then the next
// handler (the default one ends the program) does what it would have done.
BOOL WINAPI RestoreEcho(DWORD) {
  SetConsoleMode(g_console, g_savedMode);
  return FALSE;
}

}  // namespace

struct HiddenInput::State {
  HANDLE console = INVALID_HANDLE_VALUE;
  DWORD saved = 0;

  void Restore() {
    SetConsoleMode(console, saved);
    SetConsoleCtrlHandler(RestoreEcho, FALSE);
  }
};

HiddenInput::HiddenInput(int fd) : m_state(std::make_unique<State>()) {
  State& s = *m_state;
  if (fd < 0) return;
  s.console = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  m_terminal = s.console != INVALID_HANDLE_VALUE && GetConsoleMode(s.console, &s.saved);
  if (!m_terminal) return;
  g_console = s.console;
  g_savedMode = s.saved;
  SetConsoleCtrlHandler(RestoreEcho, TRUE);
  // Lines as typed, with Ctrl-C still a request to stop, but nothing shown.
  m_echoOff = SetConsoleMode(s.console, (s.saved | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~ENABLE_ECHO_INPUT);
  if (!m_echoOff) s.Restore();
}

HiddenInput::~HiddenInput() {
  if (m_echoOff) m_state->Restore();
}

// The console gives UTF-16, whatever its code page; the line becomes UTF-8 here.
std::optional<std::string> HiddenInput::ReadLine(std::string& error) {
  std::wstring line;
  line.reserve(kMaxLineBytes);  // never reallocated, so no copy of the secret is left behind
  bool ended = false;
  for (;;) {
    wchar_t c = 0;
    DWORD read = 0;
    if (!ReadConsoleW(m_state->console, &c, 1, &read, nullptr)) {
      error = "无法从终端读取密码：错误码 " + std::to_string(GetLastError());
      system::WipeMemory(line.data(), line.size() * sizeof(wchar_t));
      return std::nullopt;
    }
    if (read == 0 || c == 0x1A) break;  // the end of input (Ctrl-Z)
    if (c == L'\r') continue;
    if (c == L'\n') {
      ended = true;
      break;
    }
    if (line.size() >= kMaxLineBytes) {
      error = "密码太长。";
      system::WipeMemory(line.data(), line.size() * sizeof(wchar_t));
      return std::nullopt;
    }
    line += c;
  }
  // The line end the user typed, which the echo did not show.
  DWORD written = 0;
  WriteConsoleW(GetStdHandle(STD_ERROR_HANDLE), L"\r\n", 2, &written, nullptr);
  if (!ended && line.empty()) {
    error = "没有读到密码。";
    return std::nullopt;
  }
  std::string utf8(line.size() * 3, '\0');
  const int length = line.empty() ? 0
                                  : WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()),
                                                        utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
  system::WipeMemory(line.data(), line.size() * sizeof(wchar_t));
  utf8.resize(static_cast<std::size_t>(length));  // shrinks in place: no copy
  return utf8;
}

}  // namespace velkor::cli
