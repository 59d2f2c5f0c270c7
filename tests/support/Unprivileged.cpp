// SPDX-License-Identifier: MIT
#include "Unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace velkor::testing {

int RunUnprivileged(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return kCannotDropPrivileges;
  if (child == 0) {
    if (::geteuid() == 0) {
      constexpr uid_t kNobody = 65534;
      // Groups, then group, then user: once the user id is nobody the process can no longer change
      // its groups.
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        ::_exit(kCannotDropPrivileges);
      }
    }
    ::_exit(body());
  }
  int status = 0;
  pid_t waited = 0;
  // waitpid is retried when a signal interrupts it.
  do {
    waited = ::waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0) return kCannotDropPrivileges;
  // A child ended by a signal, not by exiting, also reports 126.
  return WIFEXITED(status) ? WEXITSTATUS(status) : kCannotDropPrivileges;
}

}  // namespace velkor::testing
