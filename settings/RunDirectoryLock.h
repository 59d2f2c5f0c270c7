// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace velkor::settings {

// What an attempt to own the run directory found.
struct [[nodiscard]] RunDirectoryLockAttempt {
  bool acquired = false;
  pid_t holder = 0;   // the process that owns the directory, when another does and says so
  std::string error;  // Chinese: the lock file could not be used at all
};

// One owner per run directory: two programs on one directory would each rewrite the day's
// history from their own copy and accept past the daily limit. The owner holds a lock on
// the file ".lock" in the directory (flock on Linux, LockFileEx on Windows), which holds
// its pid for the others to name. The system drops the lock when the owner ends, however
// it ends, so a stale file is harmless.
class RunDirectoryLock {
 public:
  static constexpr const char* kFileName = ".lock";

  explicit RunDirectoryLock(std::filesystem::path runDirectory);
  ~RunDirectoryLock();
  RunDirectoryLock(const RunDirectoryLock&) = delete;
  RunDirectoryLock& operator=(const RunDirectoryLock&) = delete;

  // Takes the lock unless another lock object (in this process or another) holds it.
  RunDirectoryLockAttempt TryAcquire();
  void Release();
  [[nodiscard]] bool Held() const { return m_handle != kNoHandle; }

 private:
  // The lock file's descriptor (Linux) or HANDLE (Windows, where -1 is INVALID_HANDLE_VALUE).
  static constexpr std::intptr_t kNoHandle = -1;
  std::filesystem::path m_runDirectory;
  std::intptr_t m_handle = kNoHandle;
};

// The sentence a second program shows or prints when the directory is taken (UTF-8).
[[nodiscard]] std::string RunDirectoryBusyMessage(const std::filesystem::path& runDirectory,
                                                  const RunDirectoryLockAttempt& attempt);

}  // namespace velkor::settings
