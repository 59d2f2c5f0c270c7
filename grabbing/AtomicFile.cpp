// SPDX-License-Identifier: MIT
#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <system_error>

namespace velkor::grabbing {

// The size is checked before any buffer is allocated, so a file above maxBytes is never read. A
// file that shrinks between the size call and the read comes back cut to the bytes actually read
// (gcount).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size > maxBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes, mode_t mode) {
  std::error_code error;
  const auto directory = path.parent_path();
  if (!directory.empty()) std::filesystem::create_directories(directory, error);
  // mkstemp swaps the trailing XXXXXX in place for a unique name and creates that file. The file
  // sits in the target's own directory, so the rename below stays on one filesystem.
  std::string temporary = (directory / (path.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  // mkstemp creates the file readable by its owner alone, so the wanted mode is set before any
  // bytes go in.
  bool ok = fchmod(fd, mode) == 0;
  std::size_t written = 0;
  while (ok && written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    // A write cut by a signal is retried. Any other failure, and a write of zero bytes, ends the
    // loop with ok false.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else written += static_cast<std::size_t>(n);
  }
  // fsync comes before the rename, so the new name never points at bytes still only in memory.
  ok = ok && fsync(fd) == 0;
  // close runs first, so the descriptor is closed even when an earlier step already failed.
  ok = (close(fd) == 0) && ok;
  if (ok) ok = rename(temporary.c_str(), path.c_str()) == 0;
  // On any failure the temporary is removed, and the file at path stays as it was.
  if (!ok) unlink(temporary.c_str());
  return ok;
}

}  // namespace velkor::grabbing
