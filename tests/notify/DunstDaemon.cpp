// SPDX-License-Identifier: MIT
#include "DunstDaemon.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

namespace velkor::notify::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Fixed absolute paths; Installed checks that these and the control tools are executable before
// any test starts dunst.
constexpr const char* kDaemon = "/usr/bin/dunst";
constexpr const char* kControl = "/usr/bin/dunstctl";
// dunstctl is a shell script: counts go through dbus-send, the history through busctl.
constexpr const char* kControlTools[] = {"/usr/bin/dbus-send", "/usr/bin/busctl"};
// The bus name WaitUntilServing watches; dunst owns it once it is ready to take notifications.
constexpr const char* kService = "org.freedesktop.Notifications";

// Nothing expires on its own (every urgency's time-out is 0): a notification leaves the
// screen for the history only when the test closes it.
constexpr const char* kConfig =
    "[global]\n"
    "    font = Noto Sans CJK SC 10\n"
    "    idle_threshold = 0\n"
    "    history_length = 20\n"
    "[urgency_low]\n"
    "    timeout = 0\n"
    "[urgency_normal]\n"
    "    timeout = 0\n"
    "[urgency_critical]\n"
    "    timeout = 0\n";

// Builds the null-terminated argv or envp array posix_spawn needs. The pointers point into
// strings, which must stay alive and unchanged until the spawn returns; the reference is non-const
// so that data() yields char*.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// SIGTERM, then a blocking waitpid that reaps the child so no zombie is left behind.
void Stop(pid_t pid) {
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// A JSON token: a decoded string, or one character of punctuation or a bare literal.
struct Token {
  // Tells a string token apart from a punctuation token with the same text, so the string "{" is
  // never taken for an opening brace.
  bool isString = false;
  std::string text;
};

// Handles code points up to 0xFFFF, all that four hex digits can give. For example, 0x4E00 becomes
// E4 B8 80: 0xE0|4, 0x80|0x38, 0x80|0.
void AppendUtf8(unsigned code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Parallel strings: the escape character at index i stands for kMeanings[i]. For example, 'n' is
// at index 5, which maps to a newline.
constexpr std::string_view kEscapes = "\"\\/bfnrt";
constexpr std::string_view kMeanings = "\"\\/\b\f\n\r\t";

// Decodes the string that starts at json[pos] == '"'; moves pos past its closing quote.
std::optional<std::string> ReadString(const std::string& json, std::size_t& pos) {
  std::string out;
  // Running off the end without a closing quote falls through to nullopt, as the truncated case in
  // the tests expects.
  for (++pos; pos < json.size(); ++pos) {
    const char c = json[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash as the last character means the text was cut off.
    if (++pos >= json.size()) return std::nullopt;
    const char escaped = json[pos];
    if (const std::size_t simple = kEscapes.find(escaped); simple != std::string_view::npos) {
      out += kMeanings[simple];
      continue;
    }
    // busctl writes text as UTF-8 and escapes only control characters as \uXXXX.
    if (escaped != 'u' || pos + 4 >= json.size()) return std::nullopt;
    unsigned code = 0;
    const char* digits = json.data() + pos + 1;
    if (std::from_chars(digits, digits + 4, code, 16).ptr != digits + 4) return std::nullopt;
    // Surrogate halves are rejected rather than combined, so pairs are never decoded.
    if (code >= 0xD800 && code <= 0xDFFF) return std::nullopt;
    AppendUtf8(code, out);
    // pos ends on the last digit, and the loop's ++pos then moves past it.
    pos += 4;
  }
  return std::nullopt;
}

// Whitespace is skipped and strings are decoded. Every other character becomes a one-character
// token, so a number like 12 becomes two tokens; no JSON structure is checked here.
std::optional<std::vector<Token>> Tokenize(const std::string& json) {
  std::vector<Token> tokens;
  std::size_t pos = 0;
  while (pos < json.size()) {
    const char c = json[pos];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++pos;
    } else if (c == '"') {
      std::optional<std::string> text = ReadString(json, pos);
      if (!text) return std::nullopt;
      tokens.push_back({true, std::move(*text)});
    } else {
      tokens.push_back({false, std::string(1, c)});
      ++pos;
    }
  }
  return tokens;
}

// The bounds check lets callers test positions past the end without guarding each index.
bool Is(const std::vector<Token>& tokens, std::size_t i, bool isString, const char* text) {
  return i < tokens.size() && tokens[i].isString == isString && tokens[i].text == text;
}

}  // namespace

// Writes the config, then spawns dunst with stdout appended to dunst.log and stderr duplicated
// onto it. If the spawn fails, m_pid stays 0: WaitUntilServing then returns false and the
// destructor does nothing.
DunstDaemon::DunstDaemon(const std::filesystem::path& dir, const std::string& busAddress, const std::string& display)
    : m_dir(dir), m_busAddress(busAddress), m_display(display) {
  const auto config = m_dir / "dunstrc";
  // The temporary stream is flushed and closed at the end of this statement, before dunst reads
  // the file.
  std::ofstream(config) << kConfig;
  std::vector<std::string> args = {kDaemon, "-config", config.string()};
  std::vector<std::string> environment = Environment();
  const std::string log = (m_dir / "dunst.log").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The temporary vectors from Pointers live until the end of this full expression, so the arrays
  // stay valid during posix_spawn.
  if (::posix_spawn(&m_pid, kDaemon, &actions, nullptr, Pointers(args).data(), Pointers(environment).data()) != 0) {
    m_pid = 0;
  }
  posix_spawn_file_actions_destroy(&actions);
}

DunstDaemon::~DunstDaemon() {
  if (m_pid != 0) Stop(m_pid);
}

bool DunstDaemon::Installed() {
  // X_OK checks that each file exists and can be executed by this process.
  if (::access(kDaemon, X_OK) != 0 || ::access(kControl, X_OK) != 0) return false;
  for (const char* tool : kControlTools) {
    if (::access(tool, X_OK) != 0) return false;
  }
  return true;
}

// Only what dunst and dunstctl need: the private bus and display, a home in the test's
// directory, and nothing of the user's session (no WAYLAND_DISPLAY, no XDG_RUNTIME_DIR).
std::vector<std::string> DunstDaemon::Environment() const {
  // PATH is inherited so the dunstctl script can find its tools, with a fallback if it is unset.
  const char* path = std::getenv("PATH");
  return {"PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin"),
          "HOME=" + m_dir.string(),
          "XDG_CONFIG_HOME=" + (m_dir / "config").string(),
          "XDG_CACHE_HOME=" + (m_dir / "cache").string(),
          "LANG=C.UTF-8",
          "DISPLAY=" + m_display,
          "DBUS_SESSION_BUS_ADDRESS=" + m_busAddress};
}

// Returns true as soon as the name has an owner. It returns false on timeout, if no connection
// could be made, or if dunst never spawned.
bool DunstDaemon::WaitUntilServing(std::chrono::milliseconds timeout) const {
  if (m_pid == 0) return false;
  // The bus tells when the name gets an owner; a main context of our own waits for that.
  GMainContext* context = g_main_context_new();
  // GLib runs the watch's callbacks in the thread-default context current when the watch is made,
  // so the push must come first.
  g_main_context_push_thread_default(context);
  bool owned = false;
  bool late = false;
  // Authenticating as a client and registering as a message bus connection makes name watching
  // possible on this address.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      m_busAddress.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (bus != nullptr) {
    // The appeared callback only sets owned. GLib also calls it when the name already has an owner
    // at the start, so an early dunst is not missed.
    const guint watch = g_bus_watch_name_on_connection(
        bus, kService, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, gpointer flag) { *static_cast<bool*>(flag) = true; }, nullptr,
        &owned, nullptr);
    // The timer sets late once and removes itself, bounding the wait loop below by the timeout.
    GSource* timer = g_timeout_source_new(static_cast<guint>(timeout.count()));
    g_source_set_callback(
        timer,
        [](gpointer flag) -> gboolean {
          *static_cast<bool*>(flag) = true;
          return G_SOURCE_REMOVE;
        },
        &late, nullptr);
    g_source_attach(timer, context);
    while (!owned && !late) g_main_context_iteration(context, TRUE);
    // Teardown runs in this order: the timer, in case it never fired, then the watch, then the
    // connection, all before the context is popped.
    g_source_destroy(timer);
    g_source_unref(timer);
    g_bus_unwatch_name(watch);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
  }
  // The pop matches the push above and must come before the context is released.
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return owned;
}

// Runs dunstctl with the given arguments and returns its stdout. It returns nullopt if the pipe or
// spawn fails, the timeout passes, or dunstctl exits with an error or a signal.
std::optional<std::string> DunstDaemon::Control(const std::vector<std::string>& arguments,
                                                std::chrono::milliseconds timeout) const {
  int fds[2];
  // O_CLOEXEC closes both pipe ends in the child at exec. The dup2 onto fd 1 gives a copy without
  // that flag, so only stdout reaches dunstctl.
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  std::vector<std::string> args = {kControl};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment = Environment();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // A group of its own, so that a late dunstctl is stopped with the dbus-send it runs.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child's own pid its group id, which lets kill(-pid) reach every process in
  // the group.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const bool spawned =
      ::posix_spawn(&pid, kControl, &actions, &attributes, Pointers(args).data(), Pointers(environment).data()) == 0;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (!spawned) {
    ::close(fds[0]);
    return std::nullopt;
  }
  std::string output;
  bool ended = false;
  const auto deadline = Clock::now() + timeout;
  while (!ended) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd ready{fds[0], POLLIN, 0};
    // The remaining time is recomputed each round. A poll timeout or error leaves ended false,
    // which counts as late.
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
    // A read of 0 is end-of-file, meaning the output is complete. An error also ends the loop and
    // is then judged by the exit status.
    if (got <= 0) {
      ended = true;
    } else {
      output.append(buffer, static_cast<std::size_t>(got));
    }
  }
  ::close(fds[0]);
  if (!ended) {
    ::kill(-pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return std::nullopt;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Output from a failed run is discarded.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

// Polls the count until it matches, sleeping 20 ms between tries. Each dunstctl call is bounded by
// the remaining time; for example, a count of 1 expects "1\n".
bool DunstDaemon::WaitForCount(const std::string& which, int count, std::chrono::milliseconds timeout) const {
  // dunst announces no change of its counts, so ask again until the bound.
  const std::string expected = std::to_string(count) + "\n";
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    if (Control({"count", which}, left) == expected) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Returns the whole log, or an empty string if the file cannot be read.
std::string DunstDaemon::Log() const {
  std::ifstream in(m_dir / "dunst.log");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Returns every string value stored under key, in order, or an empty vector if none exist. It
// returns nullopt if the text does not start with '{', fails to tokenize, or has a matching key in
// an unexpected shape.
std::optional<std::vector<std::string>> HistoryField(const std::string& historyJson, const std::string& key) {
  const std::optional<std::vector<Token>> tokens = Tokenize(historyJson);
  if (!tokens || !Is(*tokens, 0, false, "{")) return std::nullopt;
  // Each field is  "key" : { "type" : "s", "data" : "text" }.
  std::vector<std::string> values;
  // Token offsets 0 to 9 are key : { type : s , data : text, so i + 9 < size keeps the value token
  // in range. The separators at 4, 6 and 8 are not checked.
  for (std::size_t i = 0; i + 9 < tokens->size(); ++i) {
    if (!Is(*tokens, i, true, key.c_str()) || !Is(*tokens, i + 1, false, ":") || !Is(*tokens, i + 2, false, "{")) {
      continue;
    }
    // A key found with the wrong shape, such as "id" holding type "i", fails the whole read
    // instead of being skipped.
    if (!Is(*tokens, i + 3, true, "type") || !Is(*tokens, i + 5, true, "s") || !Is(*tokens, i + 7, true, "data") ||
        !(*tokens)[i + 9].isString) {
      return std::nullopt;
    }
    values.push_back((*tokens)[i + 9].text);
  }
  return values;
}

}  // namespace velkor::notify::testing
