// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// File operations whose form differs between the systems. Failures are errno values on
// both (the Windows form maps its error codes), so text::SystemErrorText names them.
namespace velkor::system {

// A whole regular file read into memory, or why not.
enum class ReadProblem { None, Missing, CannotOpen, CannotInspect, NotRegular, TooLarge, CannotRead };
struct FileReading {
  ReadProblem problem = ReadProblem::None;
  int error = 0;
  std::string bytes;
};
// Never blocks on a FIFO or device; a file larger than maxBytes is not read.
[[nodiscard]] FileReading ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes);

// Creates the file, which must not exist yet, so that only its owner may read or write it
// (mode 0600 whatever the umask on Linux; an ACL with the owner alone on Windows), writes
// the bytes and closes it; with durable, the bytes are on the disk before it returns. On
// failure the step that failed and its errno; no file stays behind.
enum class WriteStep { Create, Protect, Write, Sync };
struct NewFileResult {
  int error = 0;
  WriteStep failed = WriteStep::Create;
  explicit operator bool() const { return error == 0; }
};
[[nodiscard]] NewFileResult WriteNewOwnerOnlyFile(const std::filesystem::path& file, std::string_view bytes,
                                                  bool durable);

// Whether an existing regular file is read-only for this process: no write bit at all
// (root included, whom access() lets write anything) or no right to write it on Linux, the
// read-only attribute or an ACL without write access on Windows. A missing file is not.
[[nodiscard]] bool IsReadOnlyFile(const std::filesystem::path& file);

// Renames from to to unless to exists (then EEXIST), never replacing anything.
[[nodiscard]] int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames from over to in one step, to replaced whole or not at all; with durable, the
// rename is on the disk when it returns.
[[nodiscard]] int RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to, bool durable);

// Whether this process may create and replace files in the directory now. Under root
// on Linux only a read-only file system or a path that is not a directory says no; on
// Windows the directory's ACL decides (a program folder under "Program Files" says no
// without administrator rights).
[[nodiscard]] bool DirectoryIsWritable(const std::filesystem::path& directory);

// The file a chain of symbolic links finally names (the path itself when it is none), so
// that a link survives a file being replaced through it.
[[nodiscard]] std::filesystem::path FinalLinkTarget(const std::filesystem::path& file);

}  // namespace velkor::system
