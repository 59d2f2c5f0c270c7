// SPDX-License-Identifier: MIT
// bench_window_shown IDLE_MS PROGRAM [ARGS...]: starts PROGRAM on the current X display,
// reports how long it took until its first top-level window was mapped, then lets it
// sit idle for IDLE_MS and reports what it holds: resident memory, whether any OpenGL
// or LLVM library or Qt WebEngine is mapped, and how many child processes it has. Ends
// the program afterwards. One line of key=value pairs on stdout. Not a test.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The _NET_WM_PID a client put on its window; 0 when there is none.
long WindowPid(Display* display, Window window) {
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  long pid = 0;
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr) {
    if (type == XA_CARDINAL && format == 32 && count == 1) pid = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  return pid;
}

long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

bool MapsContain(pid_t pid, const char* needle) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find(needle) != std::string::npos) return true;
  }
  return false;
}

int ChildCount(pid_t pid) {
  int children = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    if (!std::getline(stat, text)) continue;
    // pid (comm) state ppid ...; comm may hold spaces, so read after the last ')'.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long parent = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %ld", &state, &parent) == 2 && parent == pid) ++children;
  }
  return children;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_window_shown IDLE_MS PROGRAM [ARGS...]\n");
    return 2;
  }
  const int idleMs = std::atoi(argv[1]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "bench_window_shown: cannot open the display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    close(ConnectionNumber(display));
    execv(argv[2], argv + 2);
    _exit(127);
  }

  // Without a window manager the program's own top-level window is mapped on the root.
  double shownMs = -1;
  const Clock::time_point deadline = start + std::chrono::seconds(30);
  while (shownMs < 0 && Clock::now() < deadline) {
    if (XPending(display) == 0) {
      pollfd fd{ConnectionNumber(display), POLLIN, 0};
      poll(&fd, 1, 50);
      if (waitpid(child, nullptr, WNOHANG) == child) {
        std::fprintf(stderr, "bench_window_shown: the program ended before showing a window\n");
        return 1;
      }
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify && event.xmap.override_redirect == False &&
        WindowPid(display, event.xmap.window) == child) {
      shownMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
  }
  if (shownMs < 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    std::fprintf(stderr, "bench_window_shown: no window within 30 s\n");
    return 1;
  }

  std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
  const long rss = ResidentKb(child);
  const bool gl = MapsContain(child, "libLLVM") || MapsContain(child, "swrast_dri") ||
                  MapsContain(child, "libGLX_mesa") || MapsContain(child, "_dri.so");
  const bool webEngine = MapsContain(child, "libQt6WebEngineCore");
  const int children = ChildCount(child);

  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  std::printf("shown_ms=%.1f rss_kb=%ld gl=%s webengine=%s children=%d\n", shownMs, rss, gl ? "yes" : "no",
              webEngine ? "yes" : "no", children);
  return 0;
}
