// SPDX-License-Identifier: MIT
// e2e_close_window WINDOW: asks a top-level X window to close the way a window manager's
// close button does, with a WM_DELETE_WINDOW client message. xdotool 3.2016 can only
// destroy a window or kill its client, which would skip the program's own exit.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: e2e_close_window WINDOW-ID\n");
    return 2;
  }
  char* end = nullptr;
  const unsigned long id = std::strtoul(argv[1], &end, 0);
  if (end == argv[1] || *end != '\0' || id == 0) {
    std::fprintf(stderr, "e2e_close_window: not a window id: %s\n", argv[1]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "e2e_close_window: cannot open the display\n");
    return 1;
  }
  const Window window = id;
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);

  // A window that does not announce the protocol would not understand the message.
  Atom* announced = nullptr;
  int count = 0;
  bool takesPart = false;
  if (XGetWMProtocols(display, window, &announced, &count) != 0) {
    for (int i = 0; i < count; ++i) takesPart = takesPart || announced[i] == deleteWindow;
    XFree(announced);
  }
  if (!takesPart) {
    std::fprintf(stderr, "e2e_close_window: window 0x%lx does not take WM_DELETE_WINDOW\n", id);
    XCloseDisplay(display);
    return 1;
  }

  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(deleteWindow);
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  if (sent == 0) {
    std::fprintf(stderr, "e2e_close_window: the message could not be sent\n");
    return 1;
  }
  return 0;
}
