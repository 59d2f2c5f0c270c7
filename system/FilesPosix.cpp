// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "system/Files.h"

namespace velkor::system {
namespace {

// Owns one descriptor; the destructor closes it unless Close already did, which leaves -1 behind.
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

// A write may take fewer bytes than asked, so the rest is written again; EINTR is retried, and any
// other failure returns its errno.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

FileReading ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes) {
  FileReading result;
  // O_NONBLOCK keeps open from waiting on a FIFO with no writer, and O_NOCTTY keeps a terminal
  // from becoming the controlling one.
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    result.error = errno;
    result.problem = errno == ENOENT ? ReadProblem::Missing : ReadProblem::CannotOpen;
    return result;
  }
  struct stat st {};
  // Every early return leaves the descriptor to the destructor to close.
  if (::fstat(fd.get(), &st) != 0) return {ReadProblem::CannotInspect, errno, {}};
  if (!S_ISREG(st.st_mode)) return {ReadProblem::NotRegular, 0, {}};
  // The size is checked before anything is read, so a 2 MB file against a 1 MB limit costs no
  // reading.
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) return {ReadProblem::TooLarge, 0, {}};
  result.bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return {ReadProblem::CannotRead, errno, {}};
    }
    // The file can grow while it is read, so the limit is checked again on each chunk.
    if (result.bytes.size() + static_cast<std::size_t>(n) > maxBytes) return {ReadProblem::TooLarge, 0, {}};
    result.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return result;
}

NewFileResult WriteNewOwnerOnlyFile(const std::filesystem::path& file, std::string_view bytes, bool durable) {
  // O_EXCL makes creation fail with EEXIST if anything, a symbolic link included, already has the
  // name.
  FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, S_IRUSR | S_IWUSR));
  if (fd.get() < 0) return {errno, WriteStep::Create};
  // Removes the file just made, so a failed step after creation leaves nothing behind.
  const auto abandon = [&](int error, WriteStep step) {
    ::unlink(file.c_str());
    return NewFileResult{error, step};
  };
  // The file can hold a password: owner only, whatever the umask.
  if (::fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0) return abandon(errno, WriteStep::Protect);
  if (const int error = WriteAll(fd.get(), bytes); error != 0) return abandon(error, WriteStep::Write);
  // fsync runs only when durable asks for it.
  if (durable && ::fsync(fd.get()) != 0) return abandon(errno, WriteStep::Sync);
  // A write error that shows up only at close still counts as a failed write.
  if (const int error = fd.Close(); error != 0) return abandon(error, WriteStep::Write);
  return {};
}

bool IsReadOnlyFile(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  // stat follows links; a directory or other non-regular file, like a missing one, is not
  // read-only.
  return S_ISREG(st.st_mode) && ((st.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0);
}

int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  // RENAME_NOREPLACE makes the existence check and the rename one step.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Only EINVAL means the file system lacks the flag; other errors are real failures.
  if (errno != EINVAL) return errno;
  // A file system without RENAME_NOREPLACE: look first, then rename.
  std::error_code ignored;
  if (std::filesystem::exists(to, ignored)) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to, bool durable) {
  if (::rename(from.c_str(), to.c_str()) != 0) return errno;
  if (durable) {
    // Make the rename itself durable; a failure here changes nothing already done.
    std::filesystem::path directory = to.parent_path();
    // A bare name such as "f" has an empty parent, which stands for the current folder.
    if (directory.empty()) directory = ".";
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  return 0;
}

bool DirectoryIsWritable(const std::filesystem::path& directory) { return ::access(directory.c_str(), W_OK) == 0; }

}  // namespace velkor::system
