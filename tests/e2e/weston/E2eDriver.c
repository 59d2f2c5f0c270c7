// SPDX-License-Identifier: MIT
// velkor-e2e-driver.so: a weston module with which the desktop end-to-end test works a
// Wayland window as a user's keyboard and the compositor's close would: weston's headless
// backend has no input devices and nothing else can close a window from outside.
//
// It adds a seat with a keyboard named "velkor-e2e" and reads commands, one a line, from
// the FIFO named by VELKOR_E2E_DRIVER_FIFO; answers go to the file VELKOR_E2E_DRIVER_OUT,
// written whole and ended by the line "end" (a reader waits for that line):
//   keys COMBO...   presses and releases each combination in turn; a combination is evdev
//                   key codes joined by "+", held in order and let go in reverse (29+15:
//                   Ctrl+Tab)
//   windows         answers the title of every mapped toplevel window, one a line
//   close           asks every toplevel window to close, as a title bar's close button does
//   selection MIME  answers what the seat's selection (the clipboard) holds as MIME
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <libweston-desktop/libweston-desktop.h>
#include <libweston/libweston.h>
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <wayland-server.h>

// Parts of libweston's seat interface that its backends use; libweston exports them.
void weston_seat_init(struct weston_seat* seat, struct weston_compositor* ec, const char* seat_name);
int weston_seat_init_keyboard(struct weston_seat* seat, struct xkb_keymap* keymap);
void weston_seat_release(struct weston_seat* seat);
void notify_key(struct weston_seat* seat, const struct timespec* time, uint32_t key, enum wl_keyboard_key_state state,
                enum weston_key_state_update update_state);

struct driver {
  struct weston_compositor* compositor;
  struct weston_seat seat;
  int fifo;
  struct wl_event_source* source;
  char line[4096];
  size_t length;
  const char* out;
  struct wl_listener destroy;
  // A selection being read: the pipe from the client and what came so far.
  int selection_fd;
  struct wl_event_source* selection_source;
  char* selection;
  size_t selection_length;
};

static void answer(struct driver* d, const char* text, size_t length) {
  char temporary[4096];
  snprintf(temporary, sizeof temporary, "%s.part", d->out);
  FILE* file = fopen(temporary, "w");
  if (file == NULL) return;
  fwrite(text, 1, length, file);
  fputs("end\n", file);
  fclose(file);
  rename(temporary, d->out);  // whole or not at all for the reader
}

static void press(struct driver* d, uint32_t key, enum wl_keyboard_key_state state) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  notify_key(&d->seat, &now, key, state, STATE_UPDATE_AUTOMATIC);
}

static void keys(struct driver* d, char* combos) {
  char* save = NULL;
  for (char* combo = strtok_r(combos, " ", &save); combo != NULL; combo = strtok_r(NULL, " ", &save)) {
    uint32_t held[8];
    int count = 0;
    char* inner = NULL;
    for (char* code = strtok_r(combo, "+", &inner); code != NULL && count < 8; code = strtok_r(NULL, "+", &inner)) {
      held[count] = (uint32_t)strtoul(code, NULL, 10);
      press(d, held[count++], WL_KEYBOARD_KEY_STATE_PRESSED);
    }
    while (count > 0) press(d, held[--count], WL_KEYBOARD_KEY_STATE_RELEASED);
  }
  answer(d, "", 0);
}

static void toplevels(struct driver* d, int close_them) {
  char text[4096];
  size_t length = 0;
  struct weston_view* view;
  wl_list_for_each(view, &d->compositor->view_list, link) {
    struct weston_desktop_surface* surface = weston_surface_get_desktop_surface(view->surface);
    if (surface == NULL || !weston_surface_is_mapped(view->surface)) continue;
    if (close_them) {
      weston_desktop_surface_close(surface);
      continue;
    }
    const char* title = weston_desktop_surface_get_title(surface);
    int n = snprintf(text + length, sizeof text - length, "%s\n", title != NULL ? title : "");
    if (n > 0 && length + (size_t)n < sizeof text) length += (size_t)n;
  }
  answer(d, text, length);
}

static void selection_done(struct driver* d) {
  wl_event_source_remove(d->selection_source);
  d->selection_source = NULL;
  close(d->selection_fd);
  d->selection_fd = -1;
  answer(d, d->selection != NULL ? d->selection : "", d->selection_length);
  free(d->selection);
  d->selection = NULL;
  d->selection_length = 0;
}

static int on_selection_data(int fd, uint32_t mask, void* data) {
  struct driver* d = data;
  char buffer[4096];
  ssize_t got = (mask & WL_EVENT_READABLE) ? read(fd, buffer, sizeof buffer) : 0;
  if (got < 0 && errno == EINTR) return 0;
  if (got <= 0) {
    selection_done(d);
    return 0;
  }
  char* grown = realloc(d->selection, d->selection_length + (size_t)got + 1);
  if (grown == NULL) {
    selection_done(d);
    return 0;
  }
  d->selection = grown;
  memcpy(d->selection + d->selection_length, buffer, (size_t)got);
  d->selection_length += (size_t)got;
  d->selection[d->selection_length] = '\0';
  return 0;
}

static void selection(struct driver* d, const char* mime) {
  struct weston_data_source* source = d->seat.selection_data_source;
  int fds[2];
  if (source == NULL || d->selection_source != NULL || pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    answer(d, "", 0);
    return;
  }
  // The client writes into the pipe while the compositor goes on: read it from the loop.
  source->send(source, mime, fds[1]);  // takes fds[1] and closes it
  d->selection_fd = fds[0];
  d->selection_source = wl_event_loop_add_fd(wl_display_get_event_loop(d->compositor->wl_display), fds[0],
                                             WL_EVENT_READABLE, on_selection_data, d);
}

static void command(struct driver* d, char* line) {
  if (strncmp(line, "keys ", 5) == 0) {
    keys(d, line + 5);
  } else if (strcmp(line, "windows") == 0) {
    toplevels(d, 0);
  } else if (strcmp(line, "close") == 0) {
    toplevels(d, 1);
  } else if (strncmp(line, "selection ", 10) == 0) {
    selection(d, line + 10);
  } else {
    weston_log("velkor-e2e-driver: unknown command: %s\n", line);
  }
}

static int on_fifo(int fd, uint32_t mask, void* data) {
  struct driver* d = data;
  (void)mask;
  ssize_t got = read(fd, d->line + d->length, sizeof d->line - 1 - d->length);
  if (got <= 0) return 0;  // a writer left; the FIFO stays open for the next one
  d->length += (size_t)got;
  char* end;
  while ((end = memchr(d->line, '\n', d->length)) != NULL) {
    *end = '\0';
    command(d, d->line);
    size_t used = (size_t)(end - d->line) + 1;
    memmove(d->line, end + 1, d->length - used);
    d->length -= used;
  }
  if (d->length == sizeof d->line - 1) d->length = 0;  // a line too long for anything
  return 0;
}

static void on_destroy(struct wl_listener* listener, void* data) {
  struct driver* d = wl_container_of(listener, d, destroy);
  (void)data;
  if (d->selection_source != NULL) selection_done(d);
  wl_event_source_remove(d->source);
  close(d->fifo);
  weston_seat_release(&d->seat);
  free(d);
}

WL_EXPORT int wet_module_init(struct weston_compositor* compositor, int* argc, char* argv[]) {
  (void)argc;
  (void)argv;
  const char* fifo = getenv("VELKOR_E2E_DRIVER_FIFO");
  const char* out = getenv("VELKOR_E2E_DRIVER_OUT");
  if (fifo == NULL || out == NULL) {
    weston_log("velkor-e2e-driver: VELKOR_E2E_DRIVER_FIFO and VELKOR_E2E_DRIVER_OUT must be set\n");
    return -1;
  }
  struct driver* d = calloc(1, sizeof *d);
  if (d == NULL) return -1;
  d->compositor = compositor;
  d->out = out;
  d->selection_fd = -1;
  // Read and write, so that the FIFO never reports an end while no test writes to it.
  d->fifo = open(fifo, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (d->fifo < 0) {
    weston_log("velkor-e2e-driver: cannot open %s: %s\n", fifo, strerror(errno));
    free(d);
    return -1;
  }
  weston_seat_init(&d->seat, compositor, "velkor-e2e");
  weston_seat_init_keyboard(&d->seat, NULL);
  d->source = wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display), d->fifo, WL_EVENT_READABLE,
                                   on_fifo, d);
  d->destroy.notify = on_destroy;
  wl_signal_add(&compositor->destroy_signal, &d->destroy);
  return 0;
}
