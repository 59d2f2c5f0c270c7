// SPDX-License-Identifier: MIT
#include "RunningProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

extern char** environ;

namespace velkor::testing {
namespace {

// poll treats a negative time-out as waiting forever, so a passed deadline becomes 0, one check
// without waiting.
int Remaining(std::chrono::steady_clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& extraEnvironment,
                               const std::filesystem::path& errFile, const std::vector<std::string>& arguments) {
  int pipeFds[2];
  // Both pipe ends close on exec; the dup2 action below gives the program its own copy of the
  // write end as standard output. On failure m_pid stays -1 and started() is false.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
  std::vector<std::string> environment(extraEnvironment);
  // The extra variables go first, then the test's own; envp points into these strings, so they
  // must live until posix_spawn returns.
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string path = program;
  std::vector<std::string> words(arguments);
  std::vector<char*> argv{path.data()};
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  // Standard error goes to errFile, created or emptied, with owner-only mode.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The program starts with the signal dispositions a shell would give it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const int rc = posix_spawn(&m_pid, path.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  // With the test's write end closed, a read sees end of file once the program's copy goes.
  m_out = pipeFds[0];
  if (rc != 0) {
    m_pid = -1;
    return;
  }
  // The pidfd lets WaitForExit wait with a bound; if it cannot be opened, m_pidFd stays negative
  // and WaitForExit never reports an exit.
  m_pidFd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
}

RunningProgram::~RunningProgram() {
  // A program not yet reaped by WaitForExit is killed and waited for, so none outlives the test.
  if (m_pid > 0 && !m_status) {
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
  }
  CloseOutput();
  if (m_pidFd >= 0) ::close(m_pidFd);
}

std::optional<std::string> RunningProgram::ReadLine(std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  for (;;) {
    // Buffered lines come out before any new read: pending a, LF, b gives "a" and keeps "b".
    if (const auto lf = m_pending.find('\n'); lf != std::string::npos) {
      std::string line = m_pending.substr(0, lf);
      m_pending.erase(0, lf + 1);
      return line;
    }
    if (m_out < 0) return std::nullopt;
    pollfd readable{m_out, POLLIN, 0};
    if (::poll(&readable, 1, Remaining(end)) <= 0) return std::nullopt;
    char buffer[4096];
    const ssize_t got = ::read(m_out, buffer, sizeof buffer);
    // End of file or a read error ends the wait; an unfinished last line stays in m_pending.
    if (got <= 0) return std::nullopt;
    m_pending.append(buffer, static_cast<std::size_t>(got));
  }
}

void RunningProgram::CloseOutput() {
  if (m_out >= 0) ::close(m_out);
  m_out = -1;
}

void RunningProgram::Signal(int signal) const {
  // No signal goes out once the program is reaped, as its pid could then name another process.
  if (m_pid > 0 && !m_status) ::kill(m_pid, signal);
}

std::optional<int> RunningProgram::WaitForExit(std::chrono::milliseconds bound) {
  if (m_status || m_pid <= 0) return m_status;
  pollfd ended{m_pidFd, POLLIN, 0};
  // The pidfd turns readable when the program ends, so the waitpid below does not block.
  if (m_pidFd < 0 || ::poll(&ended, 1, static_cast<int>(bound.count())) <= 0) return std::nullopt;
  int status = 0;
  if (::waitpid(m_pid, &status, 0) != m_pid) return std::nullopt;
  m_status = status;
  return m_status;
}

}  // namespace velkor::testing
