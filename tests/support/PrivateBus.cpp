// SPDX-License-Identifier: MIT
#include "PrivateBus.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

// The process environment, handed to the daemon so it inherits the test's variables.
extern char** environ;

namespace velkor::testing {
namespace {

constexpr const char* kDaemon = "/usr/bin/dbus-daemon";

}  // namespace

// Writes a configuration that listens on a socket named bus inside dir, with policy inserted
// before the closing tag. It then spawns the daemon in the foreground and waits up to five seconds
// for that socket to appear.
PrivateBus::PrivateBus(const std::filesystem::path& dir, const std::string& policy) : m_socket(dir / "bus") {
  const auto config = dir / "bus.conf";
  std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig><type>session</type><listen>unix:path="
                        << m_socket.string() << "</listen><auth>EXTERNAL</auth>" << policy << "</busconfig>\n";
  const std::string configArg = "--config-file=" + config.string();
  char* argv[] = {const_cast<char*>(kDaemon), const_cast<char*>(configArg.c_str()), const_cast<char*>("--nofork"),
                  nullptr};
  // Its complaints (fd limits, rejected messages) are not the test's output.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // A failed spawn leaves m_pid at 0, which skips the wait below and makes the destructor do
  // nothing.
  if (::posix_spawn(&m_pid, kDaemon, &actions, nullptr, argv, environ) != 0) m_pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  // The daemon makes its socket once it listens; nothing else tells.
  struct stat st {};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (m_pid != 0 && std::chrono::steady_clock::now() < deadline) {
    // A path that exists but is not yet a socket keeps the loop polling every 10 ms. Timing out
    // leaves started() false.
    if (::stat(m_socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
      m_started = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// SIGTERM followed by waitpid reaps the daemon, so it does not outlive the object.
PrivateBus::~PrivateBus() {
  if (m_pid == 0) return;
  ::kill(m_pid, SIGTERM);
  int status = 0;
  ::waitpid(m_pid, &status, 0);
}

// Lets a test skip when the daemon is not executable at its fixed path.
bool PrivateBus::Installed() { return ::access(kDaemon, X_OK) == 0; }

}  // namespace velkor::testing
