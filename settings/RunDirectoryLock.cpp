// SPDX-License-Identifier: MIT
#include "RunDirectoryLock.h"

#include "system/PathText.h"

namespace velkor::settings {

// Only records the directory; nothing is opened until TryAcquire, so Held() stays false until
// then.
RunDirectoryLock::RunDirectoryLock(std::filesystem::path runDirectory) : m_runDirectory(std::move(runDirectory)) {}

RunDirectoryLock::~RunDirectoryLock() { Release(); }

std::string RunDirectoryBusyMessage(const std::filesystem::path& runDirectory, const RunDirectoryLockAttempt& attempt) {
  if (!attempt.error.empty()) return attempt.error;
  // A holder of 0 means no pid could be read, so the sentence names no process.
  const std::string who = attempt.holder > 0 ? "进程 " + std::to_string(attempt.holder) + " " : "另一个进程";
  return "运行目录 " + system::PathToUtf8(runDirectory) + " 正由" + who +
         "使用（另一个抢任务程序），同一个运行目录同时只能运行一个程序。";
}

}  // namespace velkor::settings
