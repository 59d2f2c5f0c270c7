// SPDX-License-Identifier: MIT
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>

#include "system/Files.h"
#include "system/OwnerOnlyAccess.h"
#include "system/WindowsError.h"

namespace velkor::system {
namespace {

class Handle {
 public:
  explicit Handle(HANDLE handle) : m_handle(handle) {}
  ~Handle() {
    if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE get() const { return m_handle; }
  bool Close() {
    const bool closed = CloseHandle(m_handle) != FALSE;
    m_handle = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE m_handle;
};

int LastErrno() { return ErrnoFromWindowsError(GetLastError()); }

}  // namespace

FileReading ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes) {
  FileReading result;
  // Others may go on reading, writing and renaming the file meanwhile, as on Linux.
  Handle handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (handle.get() == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    result.error = ErrnoFromWindowsError(error);
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    // A directory cannot be opened this way: it is there, but not a regular file.
    if (error == ERROR_ACCESS_DENIED && std::filesystem::is_directory(file)) return {ReadProblem::NotRegular, 0, {}};
    result.problem = missing ? ReadProblem::Missing : ReadProblem::CannotOpen;
    return result;
  }
  if (GetFileType(handle.get()) != FILE_TYPE_DISK) return {ReadProblem::NotRegular, 0, {}};
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle.get(), &size)) return {ReadProblem::CannotInspect, LastErrno(), {}};
  if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) return {ReadProblem::TooLarge, 0, {}};
  result.bytes.reserve(static_cast<std::size_t>(size.QuadPart));
  char buffer[65536];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(handle.get(), buffer, sizeof buffer, &read, nullptr))
      return {ReadProblem::CannotRead, LastErrno(), {}};
    if (read == 0) break;
    if (result.bytes.size() + read > maxBytes) return {ReadProblem::TooLarge, 0, {}};
    result.bytes.append(buffer, read);
  }
  return result;
}

NewFileResult WriteNewOwnerOnlyFile(const std::filesystem::path& file, std::string_view bytes, bool durable) {
  OwnerOnlyAccess access;
  if (access.attributes() == nullptr) return {ErrnoFromWindowsError(access.error()), WriteStep::Protect};
  Handle handle(
      CreateFileW(file.c_str(), GENERIC_WRITE, 0, access.attributes(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (handle.get() == INVALID_HANDLE_VALUE) return {LastErrno(), WriteStep::Create};
  const auto abandon = [&](WriteStep step) {
    const int error = LastErrno();
    handle.Close();
    DeleteFileW(file.c_str());
    return NewFileResult{error, step};
  };
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle.get(), bytes.data(), chunk, &written, nullptr)) return abandon(WriteStep::Write);
    bytes.remove_prefix(written);
  }
  if (durable && !FlushFileBuffers(handle.get())) return abandon(WriteStep::Sync);
  if (!handle.Close()) {
    const int error = LastErrno();
    DeleteFileW(file.c_str());
    return {error, WriteStep::Write};
  }
  return {};
}

bool IsReadOnlyFile(const std::filesystem::path& file) {
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return true;
  // Opening for writing changes nothing; an ACL that refuses it makes the file read-only.
  const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_ACCESS_DENIED;
  CloseHandle(handle);
  return false;
}

int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
  return ErrnoFromWindowsError(GetLastError());
}

// MoveFileExW, not ReplaceFileW: ReplaceFileW gives the new file the replaced file's ACL
// and attributes, and the program's files must end up with the new file's own (owner only).
int RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to, bool durable) {
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0);
  if (MoveFileExW(from.c_str(), to.c_str(), flags)) return 0;
  return ErrnoFromWindowsError(GetLastError());
}

// Windows has no access() for directories worth the name (it looks at the read-only
// attribute only): try what the program will do, create a file there, which goes away
// when its handle closes.
bool DirectoryIsWritable(const std::filesystem::path& directory) {
  static std::atomic<unsigned> counter{0};
  const std::wstring probe = (directory / (L".velkor-write-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                           std::to_wstring(counter++)))
                                 .native();
  const HANDLE file =
      CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                  FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

}  // namespace velkor::system
