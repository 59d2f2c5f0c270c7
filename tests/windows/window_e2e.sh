#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# velkor-grabber.exe under Wine on a desktop of its own (scripts/wine-desktop: Xvfb,
# openbox, tint2's tray), driven as a user drives it with xdotool, against the Linux fake
# platform on 127.0.0.1 whose clock page shows a fixed time, and compared with the Linux
# runner velkor-grab given the same settings against a platform of its own:
#  - the window opens on the page 任务配置; clicks on the tabs go on to 抢任务, 已接任务 and
#    网页查看, each page drawn differently (a screenshot of each);
#  - its icon is in the panel's tray; Alt+W on 抢任务 logs in and wins the two open tasks;
#    the activity log shows red lines; the tray icon changes (it flashes red and yellow);
#  - LOG/20100621.XML of its run directory (its own folder, with Chinese in its name) is
#    byte for byte the Linux runner's;
#  - the window's close (WM_DELETE_WINDOW, as the title bar's button) ends the program with
#    status 0.
# Usage: window_e2e.sh WINE_DESKTOP WINE_PREFIX VELKOR_GRABBER_EXE LINUX_VELKOR_GRAB FAKE_PLATFORM SOURCE_DIR WORK
# The prefix is the desktop's own (wine-desktop locks it while the test runs).
# Environment: VELKOR_SCREENSHOTS_DIR=DIR copies the screenshots there as windows-settings.png,
# windows-grabbing.png, windows-accepted.png, windows-web.png and windows-tray.png;
# VELKOR_E2E_WAIT (seconds, default 60) bounds each wait for the program.
set -euo pipefail
if [ $# -ne 7 ]; then
  echo "usage: window_e2e.sh WINE_DESKTOP WINE_PREFIX VELKOR_GRABBER_EXE LINUX_VELKOR_GRAB FAKE_PLATFORM SOURCE_DIR WORK" >&2
  exit 2
fi
wine_desktop=$1 wine_prefix=$2 grabber_exe=$3 grab_linux=$4 fake_platform=$5 source_dir=$6 work=$7

# The test runs itself again on the desktop, which ends with it.
if [ "${VELKOR_WINDOW_E2E_ON_DESKTOP:-}" != 1 ]; then
  exec "$wine_desktop" "$wine_prefix" env VELKOR_WINDOW_E2E_ON_DESKTOP=1 bash "$0" "$@"
fi

# shellcheck source=../support/script_support.sh
source "$source_dir/tests/support/script_support.sh"
wine_run="$source_dir/scripts/wine-run"
wait_seconds=${VELKOR_E2E_WAIT:-60}
for tool in xdotool xwininfo import convert compare python3 iconv; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/build-windows installs it)"
done

nosettime=()
if [ "$(id -u)" = 0 ]; then nosettime=(setpriv --bounding-set -sys_time --); fi
# Wine turns the paths from UTF-8 into the UTF-16 Windows programs get.
export LC_ALL=C.UTF-8
unset VELKOR_HOME

clock="2010-6-21 9:05:00"
account="张三" password="demo123" taker="买家"
settings=(店铺=淘宝互动区 担保金大于=0 担保金小于=1000 要抢任务数=2 收货区0=真 收货区1=假 次数=1
          马上带字好评=真 过滤内容=黑名单甲)
shots="$work/screenshots"
linux_dir="$work/linux"
windows_dir="$work/维柯 窗口"
mkdir -p "$shots" "$linux_dir" "$windows_dir"

# ---- the Linux runner: the settings file both programs start from, and the reference run

linux_grab() { VELKOR_HOME="$linux_dir" "${nosettime[@]}" "$grab_linux" "$@"; }
printf '%s\n' "$password" | linux_grab settings password --stdin "用户名=$account" "小号=$taker" \
  >"$work/linux.password.out" 2>&1 || fail "settings password: $(cat "$work/linux.password.out")"
linux_grab settings set "${settings[@]}" >"$work/linux.set.out" 2>&1 ||
  fail "settings set: $(cat "$work/linux.set.out")"
# Without a secret store the Linux program keeps the password in the file, and the window
# takes a password it finds there as it is.
grep -q $'^\xC3\xDC\xC2\xEB=demo123\r$' "$linux_dir/Configuration.dll" || fail "the settings file holds no password"
cp "$linux_dir/Configuration.dll" "$windows_dir/Configuration.dll"

start_platform linux.platform "$fake_platform" --open-tasks 2 --clock "$clock" \
  --account "$account" --password "$password" --taker "$taker"
platform_pid=${pids[-1]}
status=0
VELKOR_PLATFORM_URL=$platform_url linux_grab --pacing smart >"$work/linux.run.out" 2>"$work/linux.run.err" || status=$?
kill "$platform_pid"
wait "$platform_pid" || true
[ "$status" = 0 ] || fail "the Linux run exited $status: $(tail -n 20 "$work/linux.run.err")"
grep -q '^won: 1 2$' "$work/linux.platform.out" || fail "the Linux run won other tasks: $(cat "$work/linux.platform.out")"
[ -f "$linux_dir/LOG/20100621.XML" ] || fail "the Linux run left no LOG/20100621.XML"

# ---- the window

# The run directory is the program's own folder: the program, its sound and the settings.
cp "$grabber_exe" "$windows_dir/velkor-grabber.exe"
if [ -d "$(dirname "$grabber_exe")/WAV" ]; then cp -r "$(dirname "$grabber_exe")/WAV" "$windows_dir/"; fi
windows_exe="Z:${windows_dir//\//\\}\\velkor-grabber.exe"

start_platform window.platform "$fake_platform" --open-tasks 2 --clock "$clock" \
  --account "$account" --password "$password" --taker "$taker" --record-file "$work/window.requests"
platform_pid=${pids[-1]}
VELKOR_PLATFORM_URL=$platform_url "$wine_run" "$wine_prefix" "$windows_exe" >"$work/window.out" 2>&1 &
grabber_pid=$!
started "$grabber_pid"

grabber_alive() { kill -0 "$grabber_pid" 2>/dev/null; }
# wait_until DESCRIPTION COMMAND...: COMMAND every 0.2 s until it succeeds, at most
# wait_seconds; the program's end is a failure of its own.
wait_until() {
  local what=$1
  shift
  local end=$((SECONDS + wait_seconds))
  until "$@"; do
    grabber_alive || fail "the program ended while waiting for $what: $(tail -n 20 "$work/window.out")"
    [ "$SECONDS" -lt "$end" ] || fail "$what did not happen within $wait_seconds s (screenshot $(shoot failure))"
    sleep 0.2
  done
}
# shoot NAME [WINDOW]: a screenshot of the window with its frame, or of the whole screen;
# prints its path.
shoot() {
  local file="$shots/$1.png"
  if [ -n "${2:-}" ]; then
    timeout 20 import -frame -window "$2" "$file" 2>/dev/null
  else
    timeout 20 import -window root "$file" 2>/dev/null
  fi
  echo "$file"
}

window=""
# The program's visible window whose title begins with Velkor (its boxes have others).
find_window() {
  local w
  window=""
  for w in $(timeout 5 xdotool search --onlyvisible --class '^velkor-grabber[.]exe$' 2>/dev/null); do
    if [[ "$(timeout 5 xdotool getwindowname "$w" 2>/dev/null)" == Velkor* ]]; then window=$w; fi
  done
  [ -n "$window" ]
}
wait_until "the main window showing" find_window

# The program's icon in the panel: a small square window of Wine's explorer.exe inside
# tint2's panel (explorer.exe has other small windows, the balloon's among them). Its
# place on the screen goes into tray_geometry (WxH+X+Y).
tray_icon="" tray_geometry=""
find_tray_icon() {
  local panel panel_top w geometry
  tray_icon=""
  panel=$(timeout 5 xdotool search --onlyvisible --class '^tint2$' 2>/dev/null | head -n 1)
  [ -n "$panel" ] || return 1
  panel_top=$(timeout 5 xwininfo -id "$panel" 2>/dev/null | awk '/Absolute upper-left Y:/ { print $4 }')
  for w in $(timeout 5 xdotool search --onlyvisible --class '^explorer[.]exe$' 2>/dev/null); do
    geometry=$(timeout 5 xwininfo -id "$w" 2>/dev/null | awk -v top="$panel_top" '
        /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
        /Width:/ { width = $2 } /Height:/ { height = $2 } /Map State:/ { viewable = ($3 == "IsViewable") }
        END { if (viewable && y >= top && width == height && width >= 16 && width <= 64) print width "x" height "+" x "+" y }')
    if [ -n "$geometry" ]; then tray_icon=$w tray_geometry=$geometry; fi
  done
  [ -n "$tray_icon" ]
}
wait_until "the tray icon in the panel" find_tray_icon
# An image of the icon as the panel shows it, cut from the screen: the icon's own window
# may be docked anew while it changes, the screen is always there.
tray_image() {  # file
  timeout 10 import -window root -crop "$tray_geometry" +repage "$1" 2>/dev/null
}

# The colour the tray icon shows, by the most of its pixels that are clearly red, yellow
# or blue (the normal icon): the panel's own colour around the icon counts for none.
icon_colour() {
  tray_image "$shots/tray-icon-now.png" || return 0
  convert "$shots/tray-icon-now.png" -alpha off -depth 8 rgb:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
counts = {"red": 0, "yellow": 0, "blue": 0}
for i in range(0, len(data) - 2, 3):
    r, g, b = data[i], data[i + 1], data[i + 2]
    if r >= 150 and g >= 150 and b <= 100: counts["yellow"] += 1
    elif r >= 150 and g <= 100 and b <= 100: counts["red"] += 1
    elif b >= 120 and b >= r + 40 and b >= g + 20: counts["blue"] += 1
name = max(counts, key=counts.get)
print(name if counts[name] >= 20 else "other")'
}
icon_shows() { [ "$(icon_colour)" = "$1" ]; }
tray_image "$shots/tray-icon-before.png" || fail "no image of the tray icon"

# The count of the palette's red (0x0000FF, RGB 255 0 0) pixels in an image; the log's
# text is drawn smoothed, so every pixel near that red counts.
red_pixels() {
  convert "$1" -alpha off -depth 8 rgb:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
print(sum(1 for i in range(0, len(data) - 2, 3) if data[i] >= 200 and data[i + 1] <= 70 and data[i + 2] <= 70))'
}

# ---- the four pages, by keyboard as a user goes through them

# A click on the tab of a page (0 任务配置, 1 抢任务, 2 已接任务, 3 网页查看): the tabs'
# middles in the window as Wine draws it with the linked CJK font, below the menu bar.
readonly tab_x=(33 90 147 207) tab_y=38
show_page() {
  timeout 10 xdotool mousemove --window "$window" "${tab_x[$1]}" "$tab_y" click 1 ||
    fail "xdotool could not click the tab of page $1"
}
# The window showing another page than in the screenshot before: far more than a focus
# frame or a caret differs.
shows_other_than() {  # before-file name
  shoot "$2" "$window" >/dev/null
  local differing
  differing=$(compare -metric AE "$1" "$shots/$2.png" null: 2>&1 || true)
  [ "${differing%%.*}" -gt 5000 ] 2>/dev/null
}

sleep 1  # the window's first painting
settings_shot=$(shoot settings "$window")
red_before=$(red_pixels "$settings_shot")
show_page 1
wait_until "the page 抢任务 after a click on its tab" shows_other_than "$settings_shot" grabbing-before
[ "$(red_pixels "$shots/grabbing-before.png")" -le "$red_before" ] ||
  fail "the page 抢任务 showed red before any work: $shots/grabbing-before.png"
icon_shows blue || fail "the tray icon is not the normal (blue) one before any work: $(icon_colour)"

# 开始工作(&W) by its shortcut, on its page.
accepts() { awk '$4 ~ /^\/platform\/k_jieshou[.]asp[?]id=[0-9]+$/' "$work/window.requests" 2>/dev/null | wc -l; }
has_two_accepts() { [ "$(accepts)" -ge 2 ]; }
timeout 10 xdotool windowfocus --sync "$window" || fail "the window did not take the keyboard focus"
timeout 10 xdotool key --clearmodifiers alt+w || fail "xdotool could not press Alt+W"
wait_until "the login after Alt+W" grep -q 'k_shuazuan_lochuli[.]asp' "$work/window.requests"
wait_until "two won tasks" has_two_accepts

# A won task flashes the icon: red, then yellow (each for 500 ms, twenty times).
tray_changed() {
  tray_image "$shots/tray-icon-after.png" &&
    [ "$(compare -metric AE "$shots/tray-icon-before.png" "$shots/tray-icon-after.png" null: 2>&1 || true)" != 0 ]
}
wait_until "the tray icon changing after the wins" tray_changed
wait_until "the tray icon flashing red" icon_shows red
shoot tray-flash >/dev/null
wait_until "the tray icon flashing yellow" icon_shows yellow

# The activity log's red lines: the work started, the tasks won, the target reached.
log_is_red() {
  shoot grabbing "$window" >/dev/null
  [ "$(red_pixels "$shots/grabbing.png")" -gt $((red_before + 50)) ]
}
wait_until "red lines in the activity log" log_is_red

show_page 2
wait_until "the page 已接任务 after a click on its tab" shows_other_than "$shots/grabbing.png" accepted
[ "$(red_pixels "$shots/accepted.png")" -gt $((red_before + 20)) ] || fail "the page 已接任务 shows no red lines of won tasks"
show_page 3
wait_until "the page 网页查看 after a click on its tab" shows_other_than "$shots/accepted.png" web
[ "$(compare -metric AE "$shots/web.png" "$settings_shot" null: 2>&1 || true)" != 0 ] ||
  fail "the page 网页查看 looks like the page 任务配置"

# The history: the same bytes as the Linux runner's, both publishers in GBK.
history="$windows_dir/LOG/20100621.XML"
wait_until "the day file LOG/20100621.XML" test -f "$history"
cmp "$linux_dir/LOG/20100621.XML" "$history" || fail "the window and the Linux runner left different day files"
for publisher in 商家1 商家2; do
  grep -q "<name>$(printf '%s' "$publisher" | iconv -f UTF-8 -t GBK)</name>" "$history" ||
    fail "$publisher is missing from the day file"
done

# The title bar's close: WM_DELETE_WINDOW, which Wine hands to the window as WM_CLOSE.
python3 - "$window" <<'EOF' || fail "could not send WM_DELETE_WINDOW to window $window"
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XInternAtom.restype = ctypes.c_ulong
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
x.XFlush.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
if not d:
    sys.exit(1)
window = int(sys.argv[1])
e = Event()
e.client.type = 33  # ClientMessage
e.client.window = window
e.client.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.client.format = 32
e.client.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
e.client.data[1] = 0  # CurrentTime
sys.exit(0 if x.XSendEvent(d, window, 0, 0, ctypes.byref(e)) and x.XFlush(d) else 1)
EOF
grabber_ended() { ! grabber_alive; }
end=$((SECONDS + wait_seconds))
until grabber_ended; do
  [ "$SECONDS" -lt "$end" ] || fail "the program did not end within $wait_seconds s of the close"
  sleep 0.2
done
exit_status=0
wait "$grabber_pid" || exit_status=$?
[ "$exit_status" = 0 ] || fail "the program ended with status $exit_status after the close"

kill "$platform_pid"
wait "$platform_pid" || true
grep -q '^won: 1 2$' "$work/window.platform.out" || fail "the platform saw other wins: $(cat "$work/window.platform.out")"

if [ -n "${VELKOR_SCREENSHOTS_DIR:-}" ]; then
  mkdir -p "$VELKOR_SCREENSHOTS_DIR"
  for page in settings grabbing accepted web; do cp "$shots/$page.png" "$VELKOR_SCREENSHOTS_DIR/windows-$page.png"; done
  # The panel along the screen's bottom: the window's task, the flashing icon in the tray.
  convert "$shots/tray-flash.png" -gravity South -crop "$(identify -format %w "$shots/tray-flash.png")x32+0+0" +repage \
    "$VELKOR_SCREENSHOTS_DIR/windows-tray.png"
fi
echo "PASS: the window's four pages, two tasks won by Alt+W with red log lines and the tray icon flashing, the Linux runner's day file, status 0 after the close"
