// SPDX-License-Identifier: MIT
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "cli/RunDirectoryCheck.h"
#include "system/PathText.h"

namespace velkor::cli {
namespace {

std::string UserName(uid_t uid) {
  passwd entry{};
  passwd* found = nullptr;
  // A 16384-byte buffer for getpwuid_r. If that is too small or no entry exists, the fallback
  // below is used.
  std::vector<char> buffer(16384);
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) return found->pw_name;
  // For example, uid 1000 with no passwd entry is shown as "UID 1000".
  return "UID " + std::to_string(uid);
}

}  // namespace

// The effective uid, so a command run through sudo reports 0.
long CurrentUserId() { return static_cast<long>(::geteuid()); }

std::string RunDirectoryProblem(const std::filesystem::path& runDirectory, long userId) {
  const std::string shown = system::PathToUtf8(runDirectory);
  struct stat st {};
  // A failed stat and a path that is not a directory give the same message.
  if (::stat(runDirectory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return "运行目录 " + shown + " 不存在（VELKOR_HOME 指的目录要先建好）。";
  }
  // Only root writing into a directory owned by another user is refused. Any non-root user, or
  // root in its own directory, passes this check.
  if (userId == 0 && st.st_uid != 0) {
    const std::string owner = UserName(st.st_uid);
    return "运行目录 " + shown + " 属于用户 " + owner +
           "，而本命令以 root 身份运行：root 写的配置文件只有 root 能读，" + owner +
           " 的抢任务程序会读不到它。请以该用户运行，例如：sudo -u " + owner + " env VELKOR_HOME=" + shown +
           " velkor-grab settings ...";
  }
  // An empty text means the directory may be written.
  return {};
}

}  // namespace velkor::cli
