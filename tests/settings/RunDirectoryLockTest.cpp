// SPDX-License-Identifier: MIT
// One owner per run directory: a second program on it learns who holds it.
#include "settings/RunDirectoryLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "GbkLiterals.h"
#include "support/TempDir.h"

namespace velkor::settings {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

TEST(RunDirectoryLock, ASecondOwnerIsToldWhoHoldsTheDirectory) {
  velkor::testing::TempDir dir;
  RunDirectoryLock first(dir.path());
  RunDirectoryLock second(dir.path());
  const RunDirectoryLockAttempt taken = first.TryAcquire();
  EXPECT_TRUE(taken.acquired);
  EXPECT_TRUE(first.Held());
  EXPECT_EQ(ReadBytes(dir.path() / ".lock"), std::to_string(::getpid()) + "\n");

  const RunDirectoryLockAttempt refused = second.TryAcquire();
  EXPECT_FALSE(refused.acquired);
  EXPECT_FALSE(second.Held());
  EXPECT_EQ(refused.holder, ::getpid());
  EXPECT_EQ(refused.error, "");
  EXPECT_EQ(RunDirectoryBusyMessage(dir.path(), refused),
            "运行目录 " + dir.path().string() + " 正由进程 " + std::to_string(::getpid()) +
                " 使用（另一个抢任务程序），同一个运行目录同时只能运行一个程序。");

  first.Release();
  EXPECT_TRUE(second.TryAcquire().acquired);
  EXPECT_FALSE(first.TryAcquire().acquired);
}

// Two processes, as two runners or the runner beside the window: the second names the
// first, and takes over once the first has ended.
TEST(RunDirectoryLock, AnotherProcessHoldsItUntilItEnds) {
  velkor::testing::TempDir dir;
  int ready[2];
  int finish[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(finish), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    ::close(finish[1]);
    RunDirectoryLock lock(dir.path());
    const char answer = lock.TryAcquire().acquired ? 'y' : 'n';
    (void)!::write(ready[1], &answer, 1);
    char ignored;
    (void)!::read(finish[0], &ignored, 1);  // returns when the parent closes its end
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(finish[0]);
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');

  RunDirectoryLock lock(dir.path());
  const RunDirectoryLockAttempt refused = lock.TryAcquire();
  EXPECT_FALSE(refused.acquired);
  EXPECT_EQ(refused.holder, child);

  ::close(finish[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(ready[0]);
  const RunDirectoryLockAttempt taken = lock.TryAcquire();
  EXPECT_TRUE(taken.acquired);
  EXPECT_EQ(ReadBytes(dir.path() / ".lock"), std::to_string(::getpid()) + "\n");
}

// The file left by an owner that ended does not keep anyone out.
TEST(RunDirectoryLock, AFileLeftByAnEndedOwnerIsTakenOver) {
  velkor::testing::TempDir dir;
  WriteBytes(dir.path() / ".lock", "4194000000\n");
  RunDirectoryLock lock(dir.path());
  EXPECT_TRUE(lock.TryAcquire().acquired);
  EXPECT_EQ(ReadBytes(dir.path() / ".lock"), std::to_string(::getpid()) + "\n");
}

TEST(RunDirectoryLock, AMissingDirectoryIsReportedInChinese) {
  velkor::testing::TempDir dir;
  RunDirectoryLock lock(dir.path() / "gone");
  const RunDirectoryLockAttempt attempt = lock.TryAcquire();
  EXPECT_FALSE(attempt.acquired);
  EXPECT_EQ(attempt.holder, 0);
  EXPECT_EQ(attempt.error,
            "无法使用运行目录的锁文件 " + (dir.path() / "gone" / ".lock").string() + "：文件或目录不存在");
  EXPECT_EQ(RunDirectoryBusyMessage(dir.path() / "gone", attempt), attempt.error);
}

TEST(RunDirectoryLock, AnOwnerThatWroteNoPidYetIsAnotherProcess) {
  RunDirectoryLockAttempt attempt;
  EXPECT_EQ(RunDirectoryBusyMessage("/srv/velkor", attempt),
            "运行目录 /srv/velkor 正由另一个进程使用（另一个抢任务程序），同一个运行目录同时只能运行一个程序。");
}

}  // namespace
}  // namespace velkor::settings
