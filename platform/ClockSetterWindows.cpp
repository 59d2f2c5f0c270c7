// SPDX-License-Identifier: MIT
#include <windows.h>

#include <cerrno>
#include <memory>

#include "platform/ClockSetter.h"
#include "system/WindowsError.h"

namespace velkor::platform {
namespace {

// Enables SeSystemtimePrivilege in the process's token when the token holds it (an
// administrator's, elevated): EPERM when it does not, as clock_settime without the right.
int EnableSystemTimePrivilege() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
    return system::ErrnoFromWindowsError(GetLastError());
  }
  const std::unique_ptr<void, decltype(&CloseHandle)> owned(token, CloseHandle);
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (!LookupPrivilegeValueW(nullptr, L"SeSystemtimePrivilege", &privileges.Privileges[0].Luid)) {
    return system::ErrnoFromWindowsError(GetLastError());
  }
  // Succeeds even when the token lacks the privilege; ERROR_NOT_ALL_ASSIGNED tells.
  if (!AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr)) {
    return system::ErrnoFromWindowsError(GetLastError());
  }
  return GetLastError() == ERROR_NOT_ALL_ASSIGNED ? EPERM : 0;
}

}  // namespace

int SystemClockSetter::RealSetRealtime(const timespec& time) {
  if (const int error = EnableSystemTimePrivilege(); error != 0) return error;
  // FILETIME counts 100 ns from 1601-01-01 UTC.
  constexpr long long kSecondsFrom1601To1970 = 11644473600LL;
  const unsigned long long ticks =
      (static_cast<unsigned long long>(time.tv_sec + kSecondsFrom1601To1970) * 10000000ULL) +
      static_cast<unsigned long long>(time.tv_nsec / 100);
  FILETIME fileTime{static_cast<DWORD>(ticks & 0xFFFFFFFFULL), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc{};
  if (!FileTimeToSystemTime(&fileTime, &utc)) return EINVAL;
  if (!SetSystemTime(&utc)) return system::ErrnoFromWindowsError(GetLastError());
  return 0;
}

}  // namespace velkor::platform
