// SPDX-License-Identifier: MIT
#include <windows.h>

#include <charconv>
#include <string>

#include "settings/RunDirectoryLock.h"
#include "system/PathText.h"
#include "system/WindowsError.h"
#include "text/SystemErrorText.h"

namespace velkor::settings {
namespace {

// Windows locks are mandatory: a locked byte cannot be read by anyone else. The lock
// covers one byte far past the pid text, so the others can still read who holds it.
constexpr DWORD kLockedOffsetLow = 0xFFFFFFFE;
constexpr DWORD kLockedOffsetHigh = 0x7FFFFFFF;

OVERLAPPED LockedByte() {
  OVERLAPPED at{};
  at.Offset = kLockedOffsetLow;
  at.OffsetHigh = kLockedOffsetHigh;
  return at;
}

// The pid at the start of the lock file; 0 when it holds none (yet).
pid_t ReadHolder(HANDLE file) {
  char buffer[32];
  OVERLAPPED at{};
  DWORD read = 0;
  if (!ReadFile(file, buffer, sizeof buffer, &read, &at) || read == 0) return 0;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(buffer, buffer + read, pid);
  return error == std::errc() && end != buffer && pid > 0 ? pid : 0;
}

// Written over the old pid, then cut: a reader sees the new pid or the old one, never none.
void WriteHolder(HANDLE file) {
  const std::string text = std::to_string(GetCurrentProcessId()) + "\n";
  OVERLAPPED at{};
  DWORD written = 0;
  if (WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, &at) && written == text.size()) {
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(text.size());
    if (SetFilePointerEx(file, end, nullptr, FILE_BEGIN)) SetEndOfFile(file);
  }
}

// Opens the lock file without following a link planted in its place (which must not lead
// the program to write elsewhere), sharing it so that others can read the pid.
HANDLE OpenLockFile(const std::filesystem::path& file, DWORD access, DWORD disposition) {
  const HANDLE handle =
      CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return handle;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(handle, &information) ||
      (information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    CloseHandle(handle);
    SetLastError(ERROR_CANT_ACCESS_FILE);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

}  // namespace

RunDirectoryLockAttempt RunDirectoryLock::TryAcquire() {
  if (Held()) return {true, static_cast<pid_t>(GetCurrentProcessId()), {}};
  const std::filesystem::path file = m_runDirectory / kFileName;
  HANDLE handle = OpenLockFile(file, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  // In a directory the program may not write to, an existing lock file still works.
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    handle = OpenLockFile(file, GENERIC_READ, OPEN_EXISTING);
  }
  if (handle == INVALID_HANDLE_VALUE) {
    return {false, 0,
            "无法使用运行目录的锁文件 " + system::PathToUtf8(file) + "：" +
                text::SystemErrorText(system::ErrnoFromWindowsError(GetLastError()))};
  }
  OVERLAPPED at = LockedByte();
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    const DWORD error = GetLastError();
    const bool busy = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING;
    const pid_t holder = busy ? ReadHolder(handle) : 0;
    CloseHandle(handle);
    if (busy) return {false, holder, {}};
    return {false, 0,
            "无法锁定运行目录的锁文件 " + system::PathToUtf8(file) + "：" +
                text::SystemErrorText(system::ErrnoFromWindowsError(error))};
  }
  WriteHolder(handle);
  m_handle = reinterpret_cast<std::intptr_t>(handle);
  return {true, static_cast<pid_t>(GetCurrentProcessId()), {}};
}

void RunDirectoryLock::Release() {
  if (!Held()) return;
  // Closing drops the lock. The file stays: removing it could race a newcomer's open.
  CloseHandle(reinterpret_cast<HANDLE>(m_handle));
  m_handle = kNoHandle;
}

}  // namespace velkor::settings
