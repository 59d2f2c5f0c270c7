// SPDX-License-Identifier: MIT
#include "settings/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "GbkLiterals.h"
#include "support/TempDir.h"

namespace velkor::settings {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

// Keeps the permission bits together with the setuid, setgid and sticky bits, and drops the
// file-type bits. A failed stat gives 0, the same value as an existing file of mode 0.
mode_t ModeOf(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// Counts every entry in the directory; directory_iterator never yields "." or "..". A count of 1
// after a replacement shows that no temporary file is left beside the target.
std::size_t EntriesIn(const std::filesystem::path& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

// Restores the process's umask when it goes.
class ScopedUmask {
 public:
  // umask returns the previous mask. That mask is kept so the destructor can put it back and later
  // tests see the process's own umask.
  explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
  ~ScopedUmask() { ::umask(m_old); }

 private:
  mode_t m_old;
};

TEST(ReplaceFileAtomically, CreatesTheFileOwnerOnlyWhateverTheUmask) {
  // With umask 0277, a file created with mode 0666 would come out as 0400. Expecting 0600 under
  // all three masks checks that the mode does not follow the umask.
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
    // A fresh directory on each pass lets EntriesIn expect exactly one entry.
    velkor::testing::TempDir dir;
    const ScopedUmask umask(mask);
    const auto file = dir.path() / "Configuration.dll";
    ASSERT_TRUE(ReplaceFileAtomically(file, "abc"));
    EXPECT_EQ(ReadBytes(file), "abc");
    EXPECT_EQ(ModeOf(file), 0600u) << "umask " << mask;
    EXPECT_EQ(EntriesIn(dir.path()), 1u);  // no temporary file left behind
  }
}

TEST(ReplaceFileAtomically, RewritingKeepsOrRestoresOwnerOnlyMode) {
  velkor::testing::TempDir dir;
  const auto file = dir.path() / "Configuration.dll";
  WriteBytes(file, "old");
  // The file starts group- and world-readable, and the first rewrite must narrow it to 0600.
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  ASSERT_TRUE(ReplaceFileAtomically(file, "new"));
  EXPECT_EQ(ReadBytes(file), "new");
  EXPECT_EQ(ModeOf(file), 0600u);
  ASSERT_TRUE(ReplaceFileAtomically(file, "newer"));
  EXPECT_EQ(ModeOf(file), 0600u);
}

TEST(ReplaceFileAtomically, FollowsASymbolicLink) {
  velkor::testing::TempDir dir;
  const auto target = dir.path() / "real.ini";
  const auto link = dir.path() / "Configuration.dll";
  WriteBytes(target, "old");
  // The link target is relative, so it resolves against the link's own directory.
  std::filesystem::create_symlink("real.ini", link);
  ASSERT_TRUE(ReplaceFileAtomically(link, "new"));
  // The link must survive as a link: the new bytes land in the target and do not replace the link
  // itself.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(target), "new");
}

TEST(ReplaceFileAtomically, MissingDirectoryFailsWithTheReason) {
  velkor::testing::TempDir dir;
  const FileResult result = ReplaceFileAtomically(dir.path() / "no" / "Configuration.dll", "x");
  EXPECT_FALSE(result);
  // The message names the directory that could not hold the new file, not the file, and ends with
  // the system's reason.
  EXPECT_EQ(result.error, "无法在目录 " + (dir.path() / "no").string() + " 中创建文件：文件或目录不存在");
}

TEST(ReplaceFileAtomically, ReadOnlyDirectoryFailsAndLeavesTheOldFile) {
  velkor::testing::TempDir dir;
  const auto sub = dir.path() / "ro";
  std::filesystem::create_directory(sub);
  const auto file = sub / "Configuration.dll";
  WriteBytes(file, "old");
  ASSERT_EQ(::chmod(sub.c_str(), 0500), 0);
  // A user who may still write into a 0500 directory (root) cannot show the failure. The mode is
  // put back first so TempDir can remove the directory.
  if (::access(sub.c_str(), W_OK) == 0) {
    ::chmod(sub.c_str(), 0700);
    GTEST_SKIP() << "this user may write into a read-only directory (root)";
  }
  // The directory's mode is restored right after the call, before any check, so the old file can
  // be read and the directory cleaned up.
  const FileResult result = ReplaceFileAtomically(file, "new");
  ::chmod(sub.c_str(), 0700);
  EXPECT_FALSE(result);
  EXPECT_EQ(result.error, "无法在目录 " + sub.string() + " 中创建文件：没有权限");
  EXPECT_EQ(ReadBytes(file), "old");
  EXPECT_EQ(EntriesIn(sub), 1u);
}

// A write that fails half-way (here: the file size limit, which holds for root too)
// leaves the old file whole and no temporary file behind.
TEST(ReplaceFileAtomically, FailedWriteLeavesTheOldFileAndNoTemporary) {
  velkor::testing::TempDir dir;
  const auto file = dir.path() / "Configuration.dll";
  WriteBytes(file, "old contents");
  // The old limit is kept so it can be restored, and only the soft limit is lowered below.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process when the size limit is passed. Ignoring it makes the write
  // fail with an error instead.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // 4096 bytes is above the 12 bytes of "old contents" but far below the 100,000 bytes written, so
  // the write fails part-way.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const FileResult result = ReplaceFileAtomically(file, std::string(100000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(result);
  // The failure comes from writing, not creating, so this message names the file and not its
  // directory.
  EXPECT_EQ(result.error, "无法写入文件 " + file.string() + "：文件太大");
  EXPECT_EQ(ReadBytes(file), "old contents");
  EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(ReplaceFileAtomically, ADirectoryInTheFilesPlaceIsNotReplaced) {
  velkor::testing::TempDir dir;
  const auto file = dir.path() / "Configuration.dll";
  // A directory sits where the file should be.
  std::filesystem::create_directory(file);
  EXPECT_FALSE(ReplaceFileAtomically(file, "x"));
  EXPECT_TRUE(std::filesystem::is_directory(file));
  EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

// The user marked the file read-only: the rename would replace it all the same (and does
// so for root, whom no mode stops), so the mark is honoured before anything is written.
TEST(ReplaceFileAtomically, AReadOnlyFileStaysAsItWasWithItsMode) {
  // No mode here has the owner write bit, and mode 0 has no bits at all. Each one is restored on a
  // fresh file.
  for (const mode_t mode : {mode_t{0444}, mode_t{0400}, mode_t{0}}) {
    velkor::testing::TempDir dir;
    const auto file = dir.path() / "Configuration.dll";
    WriteBytes(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    const FileResult result = ReplaceFileAtomically(file, "new");
    EXPECT_FALSE(result) << "mode " << mode;
    // The refusal comes before any temporary file exists, so the directory still holds one entry
    // and the mode is unchanged.
    EXPECT_EQ(result.error, "文件 " + file.string() + " 是只读的，没有改动它");
    EXPECT_EQ(ReadBytes(file), "old");
    EXPECT_EQ(ModeOf(file), mode);
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
  }
}

// A missing file counts as a successful read with missing set, while a directory is an error. The
// "a\0b" contents check that an embedded NUL is kept in the three bytes returned.
TEST(ReadWholeFile, TellsMissingFromUnreadable) {
  velkor::testing::TempDir dir;
  const ReadResult missing = ReadWholeFile(dir.path() / "absent");
  EXPECT_TRUE(missing.ok);
  EXPECT_TRUE(missing.missing);
  const ReadResult directory = ReadWholeFile(dir.path());
  EXPECT_FALSE(directory.ok);
  EXPECT_EQ(directory.error, dir.path().string() + " 不是普通文件");
  WriteBytes(dir.path() / "f", std::string("a\0b", 3));
  const ReadResult file = ReadWholeFile(dir.path() / "f");
  EXPECT_TRUE(file.ok);
  EXPECT_EQ(file.bytes, std::string("a\0b", 3));
}

TEST(ReadWholeFile, AFifoDoesNotBlock) {
  velkor::testing::TempDir dir;
  const auto fifo = dir.path() / "Configuration.dll";
  // Opening a FIFO for reading would wait for a writer, and none is ever opened. Returning at all
  // shows the file type is checked without blocking.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const ReadResult result = ReadWholeFile(fifo);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, fifo.string() + " 不是普通文件");
}

}  // namespace
}  // namespace velkor::settings
