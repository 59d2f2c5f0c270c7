// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velkor::settings {

// The outcome of a file operation: ok, or what failed, on which path, and why, in Chinese
// for the user to read (UTF-8; the path in the file system's bytes).
struct [[nodiscard]] FileResult {
  bool ok = false;
  std::string error;
  int errorCode = 0;  // the errno behind the failure, when there is one (Windows errors mapped)

  explicit operator bool() const { return ok; }
};

// Larger files are refused: a settings file is a few kilobytes, and a hostile one must
// not make the program take gigabytes.
inline constexpr std::size_t kMaxFileBytes = 64u << 20;

// Reads the whole file into bytes. A missing file is ok with empty bytes and
// missing = true; anything else that is not a readable regular file is a failure.
// Never blocks on a FIFO or device.
struct ReadResult {
  bool ok = false;
  bool missing = false;
  std::string bytes;
  std::string error;
};
[[nodiscard]] ReadResult ReadWholeFile(const std::filesystem::path& file);

// Replaces the file's contents with bytes so that a crash leaves either the old or the
// new file: a temporary file in the same directory, written, synced and renamed over
// the file. The file ends up readable and writable by its owner only (mode 0600 on
// Linux, an ACL with its owner alone on Windows), whatever the umask or its mode
// before. A symbolic link is followed, so the file it names is replaced. A file without
// any write bit, or one this process may not write, is read-only: it is not replaced,
// even where the directory would allow it (root included). On failure the old file is
// as it was and no temporary file stays.
//
// Synced also waits until the bytes are on the disk, so that a power cut keeps them.
// Unsynced skips that wait (milliseconds): a crash of the program still leaves either
// the old or the new file, but a power cut may lose the newest one.
enum class Durability { Synced, Unsynced };
FileResult ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                                 Durability durability = Durability::Synced);

}  // namespace velkor::settings
