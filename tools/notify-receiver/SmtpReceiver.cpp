// SPDX-License-Identifier: MIT
#include "tools/notify-receiver/SmtpReceiver.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

// Passed to posix_spawn so that each child gets this process's environment.
extern char** environ;

namespace velkor::receiver {
namespace {

// Debian's interpreter, where python3-aiosmtpd is installed (not one first on PATH).
constexpr const char* kPython = "/usr/bin/python3";

// Reads the whole file as bytes. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Gives the value of the script's --security argument. The final return covers values outside the
// enum.
const char* SecurityName(SmtpSecurity security) {
  switch (security) {
    case SmtpSecurity::Plain:
      return "plain";
    case SmtpSecurity::StartTls:
      return "starttls";
    case SmtpSecurity::Tls:
      return "tls";
  }
  return "plain";
}

// posix_spawn does not search PATH, so argv[0] must be a full path. The child's stdout and stderr
// go to /dev/null. Returns the exit code, or -1 when spawning fails or the child did not exit
// normally.
int RunQuietly(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

SmtpReceiver::SmtpReceiver(SmtpReceiverConfig config) : m_config(std::move(config)) {}

// Closing the child's stdin comes first, then SIGTERM, then waitpid reaps the child. Once the
// child has ended, the reader thread sees end of file and the join can return.
SmtpReceiver::~SmtpReceiver() {
  if (m_input >= 0) ::close(m_input);
  if (m_pid > 0) {
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
  }
  if (m_reader.joinable()) m_reader.join();
}

// Exit code 0 means the aiosmtpd.smtp module imported.
bool SmtpReceiver::Installed() {
  return ::access(kPython, X_OK) == 0 && RunQuietly({kPython, "-c", "import aiosmtpd.smtp"}) == 0;
}

std::string SmtpReceiver::Url() const {
  const char* scheme = m_config.security == SmtpSecurity::Tls ? "smtps" : "smtp";
  return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_port);
}

bool SmtpReceiver::Start(std::string* error, std::chrono::milliseconds timeout) {
  const auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  std::string why;
  // The certificate is made for every security mode, Plain included, because --cert and --key are
  // always passed.
  if (!WriteSelfSignedCertificate(m_config.directory, m_certificate, &why)) return fail(why);
  std::vector<std::string> arguments = {
      kPython,      VELKOR_SMTP_RECEIVER_SCRIPT,     "--directory", m_config.directory.string(),
      "--security", SecurityName(m_config.security), "--cert",      m_certificate.certificate.string(),
      "--key",      m_certificate.key.string(),      "--port",      std::to_string(m_config.port)};
  // The password is passed only together with a non-empty user.
  if (!m_config.user.empty()) {
    arguments.insert(arguments.end(), {"--user", m_config.user, "--password", m_config.password});
  }
  if (!m_config.mechanisms.empty()) arguments.insert(arguments.end(), {"--mechanisms", m_config.mechanisms});
  // argv points into arguments, so arguments must outlive the posix_spawn call.
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int input[2];
  int output[2];
  // O_CLOEXEC keeps these ends out of other children. adddup2 gives this child fds 0 and 1, and
  // dup2 clears close-on-exec on those copies.
  if (::pipe2(input, O_CLOEXEC) != 0) return fail("no pipe");
  if (::pipe2(output, O_CLOEXEC) != 0) {
    ::close(input[0]);
    ::close(input[1]);
    return fail("no pipe");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  const int spawned = ::posix_spawn(&m_pid, kPython, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ::close(output[1]);
  // Kept even when spawning fails, so the destructor closes it.
  m_input = input[1];
  if (spawned != 0) {
    m_pid = 0;
    ::close(output[0]);
    return fail("cannot run " + std::string(kPython));
  }
  // The reader thread takes ownership of output[0] and closes it.
  m_reader = std::thread([this, fd = output[0]] { ReadEvents(fd); });
  std::unique_lock lock(m_mutex);
  // Fails on timeout, and also when the child ended before reporting a port.
  if (!m_changed.wait_for(lock, timeout, [this] { return m_port != 0 || m_ended; }) || m_port == 0) {
    return fail("the SMTP receiver did not start (is python3-aiosmtpd installed?)");
  }
  return true;
}

// Parses newline-ended lines of the form "port N", "mail DIR" and "auth TEXT"; other lines are
// ignored. A partial line waits in pending for the next read. For example, reading "port 40" and
// then "123\nmail /d/1\n" sets port 40123 and records one directory.
void SmtpReceiver::ReadEvents(int fd) {
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      {
        std::lock_guard lock(m_mutex);
        if (line.rfind("port ", 0) == 0) {
          // atoi gives 0 for a non-numeric value, which leaves Start still waiting.
          m_port = std::atoi(line.c_str() + 5);
        } else if (line.rfind("mail ", 0) == 0) {
          m_mailDirectories.emplace_back(line.substr(5));
        } else if (line.rfind("auth ", 0) == 0) {
          m_authAttempts.push_back(line.substr(5));
        }
      }
      // Waiters are woken after every complete line, outside the lock.
      m_changed.notify_all();
    }
  }
  ::close(fd);
  {
    std::lock_guard lock(m_mutex);
    // Set on end of file or a read error, so waiters return at once instead of running out their
    // timeouts.
    m_ended = true;
  }
  m_changed.notify_all();
}

// True only when count is reached; if the child ended short of it, the result is false. A count of
// 0 returns true at once.
bool SmtpReceiver::WaitForMail(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, timeout, [&] { return m_mailDirectories.size() >= count || m_ended; }) &&
         m_mailDirectories.size() >= count;
}

// The directory list is copied under the lock and the files are read without it, so ReadEvents is
// not blocked by disk reads. Every call reads the files again.
std::vector<ReceivedMail> SmtpReceiver::Mail() const {
  std::vector<std::filesystem::path> directories;
  {
    std::lock_guard lock(m_mutex);
    directories = m_mailDirectories;
  }
  std::vector<ReceivedMail> mail;
  for (const auto& dir : directories) {
    ReceivedMail m;
    m.raw = ReadFile(dir / "raw.eml");
    m.mailFrom = ReadFile(dir / "from.txt");
    std::istringstream to(ReadFile(dir / "to.txt"));
    // One recipient per line of to.txt.
    for (std::string line; std::getline(to, line);) m.recipients.push_back(line);
    m.subject = ReadFile(dir / "subject.txt");
    m.body = ReadFile(dir / "body.txt");
    m.auth = ReadFile(dir / "auth.txt");
    // Compared exactly, with no trimming.
    m.tls = ReadFile(dir / "tls.txt") == "yes";
    m.defects = ReadFile(dir / "defects.txt");
    mail.push_back(std::move(m));
  }
  return mail;
}

bool SmtpReceiver::WaitForAuthAttempts(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, timeout, [&] { return m_authAttempts.size() >= count || m_ended; }) &&
         m_authAttempts.size() >= count;
}

// Returns a copy taken under the lock.
std::vector<std::string> SmtpReceiver::AuthAttempts() const {
  std::lock_guard lock(m_mutex);
  return m_authAttempts;
}

}  // namespace velkor::receiver
