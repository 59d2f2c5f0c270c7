// SPDX-License-Identifier: MIT
#include "settings/RunDirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "system/PathText.h"
#include "text/SystemErrorText.h"

namespace velkor::settings {
namespace {

// The pid at the start of the lock file; 0 when it holds none (yet).
pid_t ReadHolder(int fd) {
  char buffer[32];
  const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
  if (n <= 0) return 0;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(buffer, buffer + n, pid);
  return error == std::errc() && end != buffer && pid > 0 ? pid : 0;
}

// Written over the old pid, then cut: a reader sees the new pid or the old one, never none.
void WriteHolder(int fd) {
  const std::string text = std::to_string(::getpid()) + "\n";
  if (::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size())) {
    (void)::ftruncate(fd, static_cast<off_t>(text.size()));
  }
}

}  // namespace

RunDirectoryLockAttempt RunDirectoryLock::TryAcquire() {
  if (Held()) return {true, ::getpid(), {}};
  const std::filesystem::path file = m_runDirectory / kFileName;
  // A link planted in its place must not lead the program to write elsewhere.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
  // In a directory the program may not write to, an existing lock file still works.
  if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    return {false, 0, "无法使用运行目录的锁文件 " + system::PathToUtf8(file) + "：" + text::SystemErrorText(errno)};
  }
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int error = errno;
    const pid_t holder = error == EWOULDBLOCK ? ReadHolder(fd) : 0;
    ::close(fd);
    if (error == EWOULDBLOCK) return {false, holder, {}};
    return {false, 0, "无法锁定运行目录的锁文件 " + system::PathToUtf8(file) + "：" + text::SystemErrorText(error)};
  }
  WriteHolder(fd);
  m_handle = fd;
  return {true, ::getpid(), {}};
}

void RunDirectoryLock::Release() {
  if (!Held()) return;
  // Closing drops the lock. The file stays: removing it could race a newcomer's open.
  ::close(static_cast<int>(m_handle));
  m_handle = kNoHandle;
}

}  // namespace velkor::settings
