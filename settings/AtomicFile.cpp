// SPDX-License-Identifier: MIT
#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "text/SystemErrorText.h"

namespace velkor::settings {
namespace {

// "无法写入文件 /x/LOG/20100621.XML：磁盘空间不足": what failed, on which path, and why.
FileResult Failure(std::string_view before, const std::filesystem::path& file, std::string_view after, int errorCode) {
  std::string message(before);
  message += file.string();
  message += after;
  message += "：";
  message += text::SystemErrorText(errorCode);
  return FileResult{false, std::move(message), errorCode};
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  ~FileDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return m_fd; }
  // Closes now and reports close's own error (a delayed write error shows up here).
  int Close() {
    const int r = ::close(m_fd);
    m_fd = -1;
    return r == 0 ? 0 : errno;
  }

 private:
  int m_fd;
};

bool WriteAll(int fd, std::string_view bytes, int& errorCode) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      errorCode = errno;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The file a symbolic link finally names, so that the link itself survives a store.
std::filesystem::path FollowLinks(const std::filesystem::path& file) {
  std::filesystem::path target = file;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(target, ec)) return target;
    const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
    if (ec) return target;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}

// No write bit at all counts as read-only for root too, whom access() lets write anything.
FileResult CheckReplaceable(const std::filesystem::path& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return FileResult{true, {}, 0};  // a new file
  if (S_ISREG(st.st_mode) && ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)) {
    return FileResult{false, "文件 " + target.string() + " 是只读的，没有改动它", EACCES};
  }
  return FileResult{true, {}, 0};
}

}  // namespace

ReadResult ReadWholeFile(const std::filesystem::path& file) {
  ReadResult result;
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    if (errno == ENOENT) {
      result.ok = true;
      result.missing = true;
    } else {
      result.error = Failure("无法打开文件 ", file, "", errno).error;
    }
    return result;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    result.error = Failure("无法查看文件 ", file, "", errno).error;
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.error = file.string() + " 不是普通文件";
    return result;
  }
  if (static_cast<unsigned long long>(st.st_size) > kMaxFileBytes) {
    result.error = "文件 " + file.string() + " 太大，不像是本程序的文件";
    return result;
  }
  result.bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      result.bytes.clear();
      result.error = Failure("无法读取文件 ", file, "", errno).error;
      return result;
    }
    if (result.bytes.size() + static_cast<std::size_t>(n) > kMaxFileBytes) {
      result.bytes.clear();
      result.error = "文件 " + file.string() + " 太大，不像是本程序的文件";
      return result;
    }
    result.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  result.ok = true;
  return result;
}

FileResult ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes, Durability durability) {
  const std::filesystem::path target = FollowLinks(file);
  std::filesystem::path directory = target.parent_path();
  if (directory.empty()) directory = ".";
  // The rename would replace a file the user marked read-only (the directory decides, not
  // the file): such a file, or one this process may not write, is left as it is.
  if (const FileResult writable = CheckReplaceable(target); !writable) return writable;

  // Hidden, in the same directory, so the rename stays on one file system.
  std::string temporary = (directory / ("." + target.filename().string() + ".XXXXXX")).string();
  FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (fd.get() < 0) return Failure("无法在目录 ", directory, " 中创建文件", errno);

  int errorCode = 0;
  const auto abandon = [&](std::string_view before, std::string_view after) {
    ::unlink(temporary.c_str());
    return Failure(before, target, after, errorCode);
  };
  // The file can hold the password: owner only, whatever the umask.
  if (::fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0) {
    errorCode = errno;
    return abandon("无法设置文件 ", " 的权限");
  }
  if (!WriteAll(fd.get(), bytes, errorCode)) return abandon("无法写入文件 ", "");
  const bool sync = durability == Durability::Synced;
  if (sync && ::fsync(fd.get()) != 0) {
    errorCode = errno;
    return abandon("无法把文件 ", " 写到磁盘");
  }
  if ((errorCode = fd.Close()) != 0) return abandon("无法写入文件 ", "");
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    errorCode = errno;
    return abandon("无法替换文件 ", "");
  }
  if (sync) {
    // Make the rename itself durable; a failure here changes nothing already done.
    FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
  }
  return FileResult{true, {}, 0};
}

}  // namespace velkor::settings
