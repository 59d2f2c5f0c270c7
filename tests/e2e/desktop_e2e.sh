#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# velkor-grabber end to end, driven as a user drives it, on a desktop of real parts: an Xvfb
# of its own with the openbox window manager and the tint2 panel as the tray host (XEmbed),
# a private D-Bus session (dbus-run-session) with the real gnome-keyring-daemon unlocked
# with a test password and the dunst notification daemon, the standalone fake platform on
# 127.0.0.1, and a run directory and a home (HOME, XDG_*) of its own inside the test's
# temporary directory.
#
#  1. Five open tasks, target 2. The settings file holds the password; "保存配置" moves it
#     into the keyring (the file's 密码 becomes empty) and says so in its box. The user
#     opens the page 抢任务 (Ctrl+Tab) and presses 开始工作 by its shortcut Alt+W. The
#     program logs in, wins two tasks and stops by itself: the platform sees one login, one
#     clock page, list pages, two accepts and nothing after the second; LOG/YYYYMMDD.XML
#     holds the two publishers; the tray icon in the panel flashes red and yellow; the
#     settings ask for desktop notifications (桌面通知=真), and dunst holds one for each
#     won task naming its order number and publisher. Alt+W again logs in anew but scans
#     nothing: the grabbed count equals the target. Closing the window (WM_DELETE_WINDOW)
#     ends the program with status 0.
#  2. A restart reads the password back from the keyring (the file has none) and logs in.
#     List pages answered 30 s late. The window is closed while the work thread waits for
#     one: the window hides at once, and the program ends with status 0 within a second and
#     a half, long before that answer: the close cuts the request short, and nothing more is
#     asked.
#  3. The tray icon in the panel: a middle click minimises the window, a left click brings
#     it back, a right click opens "托盘菜单" and its "退出程序" ends the program with status
#     0, taking the icon out of the panel.
#
# The case "sni" runs the program on a StatusNotifierItem tray instead: the systray of
# xfce4-panel (its watcher and host on the session bus, on Xvfb with openbox) and dunst.
#
#  4. Five open tasks, target 2: the program's icon registers with the panel's watcher as a
#     StatusNotifierItem; Alt+W wins two tasks; the item's icon alternates red and yellow
#     and after its twenty flashes shows the normal icon again; its status stays Active (a
#     balloon never turns it NeedsAttention, which would show an information icon in the
#     flash's place); the balloon "任务提示" arrives in dunst from the program itself.
#
# The case "wayland" runs the program as a native Wayland client of weston (its headless
# backend, drawn with pixman), without X, a tray or a notification service. Weston has no
# input devices there: the test's module velkor-e2e-driver.so adds a keyboard it types
# on, lists the windows, reads the clipboard and closes windows as the compositor does.
#
#  5. Five open tasks, target 2: the window shows; Alt+W on the page 抢任务 logs in and wins
#     two tasks; the activity log, copied with Ctrl+A Ctrl+C, holds the notice that there is
#     no tray and the ready line; the compositor's close ends the program with status 0.
#
# usage: desktop_e2e.sh VELKOR-GRABBER VELKOR-FAKE-PLATFORM E2E-CLOSE-WINDOW [CASE [DRIVER]]
# CASE: xembed (runs 1 to 3, the default), sni (run 4) or wayland (run 5, DRIVER: the path
# of velkor-e2e-driver.so).
# Exit status: 0 passed, 1 failed (the reason on stderr), 77 skipped (a desktop part is not
# installed, or no setpriv when run as root).
# VELKOR_E2E_KEEP=1 keeps the temporary directory (logs, request records, screenshots).
set -uo pipefail

if [ $# -lt 3 ] || [ $# -gt 5 ]; then
  echo "usage: desktop_e2e.sh VELKOR-GRABBER VELKOR-FAKE-PLATFORM E2E-CLOSE-WINDOW [xembed|sni|wayland [DRIVER]]" >&2
  exit 2
fi
grabber=$1
platform_program=$2
close_window=$3
e2e_case=${4:-xembed}
weston_driver=${5:-}

tools=(dbus-run-session dbus-send gnome-keyring-daemon secret-tool busctl jq)
x_tools=(Xvfb xdotool openbox xprop import convert dunst dunstctl)
case "$e2e_case" in
  xembed) tools+=("${x_tools[@]}" tint2) ;;
  sni) tools+=("${x_tools[@]}" xfce4-panel dbus-monitor) ;;
  wayland)
    tools+=(weston mkfifo)
    if [ ! -f "$weston_driver" ]; then
      echo "desktop_e2e: the weston module velkor-e2e-driver.so was not built (libweston-10-dev); skipped"
      exit 77
    fi
    weston_driver=$(realpath "$weston_driver")  # weston looks for a relative name among its own
    if ! compgen -G "/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so" >/dev/null; then
      echo "desktop_e2e: Qt's Wayland platform (qt6-wayland) is not installed; skipped"
      exit 77
    fi
    ;;
  *)
    echo "desktop_e2e: unknown case $e2e_case" >&2
    exit 2
    ;;
esac
[ "$(id -u)" = 0 ] && tools+=(setpriv)  # see no_set_time below
for tool in "${tools[@]}"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "desktop_e2e: $tool is not installed; skipped"
    exit 77
  fi
done

# The desktop session lives inside a private session bus: the script runs itself again
# under dbus-run-session, which ends that bus (and the keyring daemon on it) when the inner
# run ends. The outer run owns the temporary directory.
# The test's home: everything of the desktop (the keyring's files, the panel's configuration,
# Qt's caches and the single-instance lock) stays in the temporary directory. The bus starts
# with it already, so that the services it starts on demand (xfconfd) keep to it as well.
desktop_home() {
  export HOME="$1/user" XDG_CONFIG_HOME="$1/user/config" XDG_CACHE_HOME="$1/user/cache" \
    XDG_DATA_HOME="$1/user/data" XDG_RUNTIME_DIR="$1/user/runtime" NO_AT_BRIDGE=1
}

if [ -z "${VELKOR_E2E_WORK:-}" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/velkor-e2e.XXXXXX") || exit 1
  mkdir -p "$work/user" && mkdir -m 700 "$work/user/runtime" || exit 1
  desktop_home "$work"
  # Only the test's own desktop: no display, session or bus of the caller's is inherited.
  env -u DISPLAY -u WAYLAND_DISPLAY -u SESSION_MANAGER -u DBUS_SESSION_BUS_ADDRESS -u XDG_SESSION_ID \
    VELKOR_E2E_WORK="$work" dbus-run-session -- bash "$0" "$@" 2> >(grep -v 'Failed to set fd limit' >&2)
  status=$?
  if [ "${VELKOR_E2E_KEEP:-}" = 1 ]; then
    echo "desktop_e2e: kept $work" >&2
  else
    rm -rf "$work"
  fi
  exit "$status"
fi
work=$VELKOR_E2E_WORK

readonly target_count=2
readonly open_tasks=5
readonly list_delay_ms=30000
readonly keyring_password="velkor-e2e-keyring"  # unlocks the test's own keyring, nothing else
readonly overall_seconds=220  # below the CTest time-out, so that a hang fails with a reason
started=${EPOCHSECONDS}

home="$work/home"  # VELKOR_HOME, the program's run directory
mkdir -p "$home/LOG" "$work/user/config" "$work/user/cache" "$work/user/data"
desktop_home "$work"

started_pids=()
xvfb_pid=""

stop_process() {  # pid: TERM, up to 3 s, then KILL
  local pid=$1
  kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null
  for _ in $(seq 1 30); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

# A process that has been waited for is forgotten, so that cleanup never signals a
# process id the system may have handed to someone else since.
forget_pid() {
  local pid kept=()
  for pid in "${started_pids[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
  started_pids=("${kept[@]}")
}

cleanup() {
  local pid
  for pid in "${started_pids[@]}"; do stop_process "$pid"; done
  if [ -n "$xvfb_pid" ]; then stop_process "$xvfb_pid"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

current_run=""  # the directory of the run under way, for the failure report

fail() {
  echo "desktop_e2e: FAILED: $*" >&2
  if [ -n "$current_run" ]; then
    if [ -n "${DISPLAY:-}" ] && command -v import >/dev/null 2>&1; then
      timeout 10 import -window root "$current_run/screen.png" 2>/dev/null &&
        echo "desktop_e2e: screenshot $current_run/screen.png (VELKOR_E2E_KEEP=1 keeps it)" >&2
    fi
    local file
    for file in requests.log platform.out grabber.out; do
      if [ -s "$current_run/$file" ]; then
        echo "---- $file (last 40 lines)" >&2
        tail -n 40 "$current_run/$file" | iconv -f GBK -t UTF-8 -c >&2
      fi
    done
    if [ -s "$current_run/notifications.txt" ]; then  # UTF-8, from dunst
      echo "---- notifications.txt" >&2
      cat "$current_run/notifications.txt" >&2
    fi
  fi
  exit 1
}

# wait_until DESCRIPTION SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds.
wait_until() {
  local what=$1 seconds=$2
  shift 2
  local until=$((EPOCHSECONDS + seconds))
  local overall=$((started + overall_seconds))
  until "$@"; do
    if [ "$EPOCHSECONDS" -ge "$until" ]; then fail "$what did not happen within $seconds s"; fi
    if [ "$EPOCHSECONDS" -ge "$overall" ]; then fail "the test's $overall_seconds s ran out waiting until $what"; fi
    sleep 0.05
  done
}

# ---- the request record of the fake platform: "ARRIVAL_US CONNECTION METHOD TARGET"

# Lines of the record whose target matches the awk regular expression.
requests() { awk -v re="$2" '$4 ~ re' "$1"; }
count_requests() { requests "$1" "$2" | wc -l; }
has_requests() { [ "$(count_requests "$1" "$2")" -ge "${3:-1}" ]; }
first_arrival() { requests "$1" "$2" | sort -n | awk 'NR == 1 { print $1 }'; }
last_arrival() { requests "$1" "$2" | sort -n | awk 'END { print $1 }'; }

readonly program_re='^/platform/'
readonly login_re='^/platform/k_shuazuan_lochuli[.]asp[?]chuli=login&urlfan=x$'
readonly clock_re='^/platform/taobaoshua[.]asp$'
readonly list_re='^/platform/(taobao|paipai|youa)List[.]asp'
readonly accept_re='^/platform/k_jieshou[.]asp[?]id=[0-9]+$'

# Sends GET /e2e-mark/NAME: its line puts a moment of the test into the record, on the
# platform's own clock. The line is written before the answer, so it is there now.
mark() {
  local port=$1 name=$2
  timeout 5 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$0" &&
    printf "GET /e2e-mark/%s HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n" "$1" >&3 &&
    cat <&3 >/dev/null' "$port" "$name" || fail "the fake platform did not answer the mark $name"
}

# ---- Xvfb, the fake platform, the program

start_xvfb() {
  # -noreset: by default the server resets when its last client leaves, and a program
  # started during that reset cannot connect (the second run starts after the first ends).
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_until "Xvfb giving its display number" 15 grep -q '^[0-9]' "$work/display"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# The session bus answers for a name once its owner has taken it.
bus_has_owner() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner "string:$1" \
    2>/dev/null | grep -q 'boolean true'
}
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
panel_shown() { [ -n "$(timeout 5 xdotool search --onlyvisible --class '^tint2$' 2>/dev/null)" ]; }

# dunst keeps every notification on the screen until it is closed (every time-out 0), so
# that the test finds them however long it takes to look.
dunst_config() {
  printf '%s\n' '[global]' '    font = Noto Sans CJK SC 10' '    idle_threshold = 0' '    history_length = 20' \
    '[urgency_low]' '    timeout = 0' '[urgency_normal]' '    timeout = 0' '[urgency_critical]' '    timeout = 0'
}

# tint2's own default configuration has a system tray (XEmbed).
start_tint2() {
  tint2 >"$work/tint2.log" 2>&1 &
  started_pids+=("$!")
  wait_until "the tint2 panel showing" 15 panel_shown
}

# One panel along the bottom of the screen holding the systray plugin alone, as the panel
# reads it from its settings channel.
xfce_panel_config() {
  printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' '<channel name="xfce4-panel" version="1.0">' \
    '  <property name="configver" type="int" value="2"/>' \
    '  <property name="panels" type="array">' '    <value type="int" value="1"/>' \
    '    <property name="panel-1" type="empty">' \
    '      <property name="position" type="string" value="p=8;x=0;y=0"/>' \
    '      <property name="length" type="uint" value="100"/>' \
    '      <property name="position-locked" type="bool" value="true"/>' \
    '      <property name="size" type="uint" value="32"/>' \
    '      <property name="icon-size" type="uint" value="24"/>' \
    '      <property name="plugin-ids" type="array"><value type="int" value="1"/></property>' \
    '    </property>' '  </property>' \
    '  <property name="plugins" type="empty">' \
    '    <property name="plugin-1" type="string" value="systray">' \
    '      <property name="square-icons" type="bool" value="true"/>' '    </property>' '  </property>' \
    '</channel>'
}

# xfce4-panel's systray hosts StatusNotifierItems: it serves their watcher on the session bus.
start_xfce_panel() {
  local channels="$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
  mkdir -p "$channels" && xfce_panel_config >"$channels/xfce4-panel.xml" || fail "cannot write the panel's settings"
  xfce4-panel >"$work/xfce4-panel.log" 2>&1 &
  started_pids+=("$!")
  wait_until "xfce4-panel serving the StatusNotifierItem watcher" 20 bus_has_owner org.kde.StatusNotifierWatcher
}

# The keyring daemon of a desktop login: it creates the login keyring with the password on
# its standard input, or unlocks it, and serves the Secret Service on the session bus.
start_keyring() {
  printf '%s' "$keyring_password" |
    gnome-keyring-daemon --foreground --unlock --components=secrets >"$work/keyring.log" 2>&1 &
  started_pids+=("$!")
  wait_until "gnome-keyring-daemon serving the Secret Service" 15 bus_has_owner org.freedesktop.secrets
}
start_desktop() {
  start_keyring
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  started_pids+=("$!")
  wait_until "openbox managing the screen" 15 wm_running
  case "$e2e_case" in
    xembed) start_tint2 ;;
    sni) start_xfce_panel ;;
  esac
  dunst_config >"$work/dunstrc" || fail "cannot write dunst's configuration"
  dunst -config "$work/dunstrc" >"$work/dunst.log" 2>&1 &
  started_pids+=("$!")
  wait_until "dunst serving desktop notifications" 15 bus_has_owner org.freedesktop.Notifications
}

# The notifications dunst holds, "SUMMARY | BODY | APPLICATION" a line, into the run's
# notifications.txt.
# dunstctl lists only the closed ones (its history), so everything shown is closed first.
read_notifications() {
  timeout 10 dunstctl close-all || return 1
  timeout 10 dunstctl history | jq -r '.data[0][] | "\(.summary.data) | \(.body.data) | \(.appname.data)"' \
    >"$current_run/notifications.txt"
}
# True once dunst holds a notification for each won task, with its order number and
# publisher as the fake platform published them (VK followed by 10000000 + N, 商家N).
dunst_shows_won() {  # task numbers...
  local n
  read_notifications || return 1
  for n; do
    grep -q "^维柯抢任务：抢到任务 | 抢到任务：订单号 VK$((10000000 + n))，发布人 商家$n，担保金 10[.]00 元，" \
      "$current_run/notifications.txt" || return 1
  done
}

# The secret the program keeps for the account, read the way any desktop tool reads it.
keyring_password_of() {
  timeout 10 secret-tool lookup xdg:schema org.velkor.TaskGrabber user "$1"
}

platform_port=""
platform_pid=""
start_platform() {  # run directory, options...
  local run=$1
  shift
  "$platform_program" --port 0 --record-file "$run/requests.log" "$@" >"$run/platform.out" 2>&1 &
  platform_pid=$!
  started_pids+=("$platform_pid")
  wait_until "the fake platform listening" 10 grep -q 'listening on http://127.0.0.1:' "$run/platform.out"
  platform_port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\).*|\1|p' "$run/platform.out")
  [ -n "$platform_port" ] && [ "$platform_port" -gt 0 ] || fail "no port in the fake platform's output"
}

# Ends the platform; sets won to what it says the account won ("won: 1 2").
won=""
platform_ended() { ! kill -0 "$platform_pid" 2>/dev/null; }
stop_platform() {
  local run=$1
  kill -TERM "$platform_pid"
  wait_until "the fake platform's end" 10 platform_ended
  wait "$platform_pid"
  local status=$?
  forget_pid "$platform_pid"
  [ "$status" -eq 0 ] || fail "the fake platform ended with status $status"
  won=$(grep '^won:' "$run/platform.out")
}

# The program sets the system clock from the platform's time at login. A test never
# does: run as root, the program goes without the right to set the time (setpriv execs
# it in place, so the PID stays the program's), and the clock is left as it is.
no_set_time=()
if [ "$(id -u)" = 0 ]; then
  no_set_time=(setpriv --bounding-set -sys_time --)
fi

grabber_pid=""
qt_platform=xcb
start_grabber() {
  local run=$1
  # The test's home, session bus and keyring come from the environment set above.
  "${no_set_time[@]}" env QT_QPA_PLATFORM="$qt_platform" \
    VELKOR_HOME="$home" VELKOR_PLATFORM_URL="http://127.0.0.1:$platform_port" \
    "$grabber" >"$run/grabber.out" 2>&1 &
  grabber_pid=$!
  started_pids+=("$grabber_pid")
}

grabber_alive() { kill -0 "$grabber_pid" 2>/dev/null; }
window_hidden() {
  [ -z "$(timeout 5 xdotool search --all --onlyvisible --pid "$grabber_pid" --name '^Velkor' 2>/dev/null)" ]
}

window=""
find_window() {
  window=$(timeout 5 xdotool search --all --onlyvisible --pid "$grabber_pid" --name '^Velkor' 2>/dev/null | head -n1)
  if [ -n "$window" ]; then return 0; fi
  grabber_alive || fail "the program ended before its window showed"
  return 1
}

# As the user: give the window the keyboard, step into its controls, go to the next page
# (抢任务) and press 开始工作(&W) by its shortcut, which works only on the visible page.
press_start() {
  timeout 10 xdotool windowfocus --sync "$window" || fail "the window did not take the keyboard focus"
  timeout 10 xdotool key --delay 100 Tab ctrl+Tab || fail "xdotool could not press Ctrl+Tab"
  sleep 0.3
  timeout 10 xdotool key alt+w || fail "xdotool could not press Alt+W"
}

# Waits for the program to end after the close; sets exit_status.
exit_status=""
grabber_ended() { ! grabber_alive; }
wait_for_exit() {
  wait_until "the program's end after WM_DELETE_WINDOW" "$1" grabber_ended
  wait "$grabber_pid"
  exit_status=$?
  forget_pid "$grabber_pid"
}

close_window() {
  "$close_window" "$window" || fail "could not send WM_DELETE_WINDOW to window $window"
}

# ---- the tray icon in the panel, the program's other windows

# The program's icon embedded in the panel: its own small window, named after the program.
tray_icon=""
find_tray_icon() {
  local w
  tray_icon=""
  for w in $(timeout 5 xdotool search --onlyvisible --pid "$grabber_pid" 2>/dev/null); do
    [ "$w" = "$window" ] && continue
    [ "$(timeout 5 xdotool getwindowname "$w" 2>/dev/null)" = velkor-grabber ] || continue
    [ "$(timeout 5 xwininfo -id "$w" 2>/dev/null | awk '/Width:/ { print $2 }')" -le 64 ] || continue
    tray_icon=$w
  done
  [ -n "$tray_icon" ]
}
tray_icon_gone() { ! timeout 5 xwininfo -id "$tray_icon" >/dev/null 2>&1; }

# A window of the program other than the main window and the tray icon (a box, a menu).
other_window=""
find_other_window() {
  local w
  other_window=""
  for w in $(timeout 5 xdotool search --onlyvisible --pid "$grabber_pid" 2>/dev/null); do
    [ "$w" = "$window" ] || [ "$w" = "$tray_icon" ] || other_window=$w
  done
  [ -n "$other_window" ]
}
other_window_gone() { ! find_other_window; }

# Clicks a button of the mouse in the middle of a window.
click_window() {  # window button
  local width height
  width=$(timeout 5 xwininfo -id "$1" | awk '/Width:/ { print $2 }')
  height=$(timeout 5 xwininfo -id "$1" | awk '/Height:/ { print $2 }')
  timeout 10 xdotool mousemove --window "$1" $((width / 2)) $((height / 2)) click "$2" ||
    fail "xdotool could not click button $2 on window $1"
}

# A mean colour "R G B" (0-255) on standard input, as "red", "yellow", "blue" (the normal
# icon) or "other".
colour_name() {
  awk '{
    r = $1; g = $2; b = $3
    if (r > 1.5 * b && g > 1.5 * b && g > 0.6 * r) print "yellow"
    else if (r > 1.5 * g && r > 1.5 * b) print "red"
    else if (b > r && b > g) print "blue"
    else print "other"
  }'
}

# The icon's mean colour in the panel.
icon_colour() {
  timeout 5 import -window "$tray_icon" png:- 2>/dev/null |
    convert - -alpha off -resize '1x1!' -depth 8 -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:- \
      2>/dev/null | colour_name
}
icon_shows() { [ "$(icon_colour)" = "$1" ]; }

# ---- the program's StatusNotifierItem, as the panel's watcher lists it and reads it

sni_service=""
sni_path=""
# The item the watcher lists for the program's process ("SERVICE/PATH" or "SERVICE").
find_sni_item() {
  local entry service pid
  for entry in $(timeout 5 busctl --user --json=short get-property org.kde.StatusNotifierWatcher \
    /StatusNotifierWatcher org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>/dev/null | jq -r '.data[]'); do
    service=${entry%%/*}
    pid=$(timeout 5 busctl --user status "$service" 2>/dev/null | sed -n 's/^PID=//p')
    [ "$pid" = "$grabber_pid" ] || continue
    sni_service=$service
    sni_path=/StatusNotifierItem
    [ "$entry" = "$service" ] || sni_path=/${entry#*/}
    return 0
  done
  return 1
}
sni_property() {
  timeout 5 busctl --user --json=short get-property "$sni_service" "$sni_path" org.kde.StatusNotifierItem "$1" 2>/dev/null
}
sni_status() { sni_property Status | jq -r .data; }
sni_status_is() { [ "$(sni_status)" = "$1" ]; }
# The mean colour of the item's smallest icon image (ARGB bytes), each pixel by its alpha.
sni_icon_colour() {
  sni_property IconPixmap | jq -r '.data | min_by(.[0]) | .[2] as $p |
    reduce range(0; $p | length; 4) as $i ([0, 0, 0, 0];
      [.[0] + $p[$i], .[1] + $p[$i] * $p[$i + 1], .[2] + $p[$i] * $p[$i + 2], .[3] + $p[$i] * $p[$i + 3]]) |
    if .[0] == 0 then "0 0 0" else "\(.[1] / .[0] | floor) \(.[2] / .[0] | floor) \(.[3] / .[0] | floor)" end' |
    colour_name
}
sni_icon_shows() { [ "$(sni_icon_colour)" = "$1" ]; }

# True once dunst holds the balloon of a won task, sent by the program under its own name
# (a balloon of Qt's own would carry the executable's name).
dunst_shows_balloon() {
  read_notifications || return 1
  grep -qx '任务提示 | 您接到一个任了，赶快去看看吧 | 维柯抢任务' "$current_run/notifications.txt"
}

window_state_is() { timeout 5 xprop -id "$window" WM_STATE 2>/dev/null | grep -q "window state: $1"; }

# The settings as the program writes them: GBK, CR LF, the section 保存配置 as its button
# saves it (with a keyring the file keeps no password) and after it the section 通知 as
# "通知设置..." saves it, asking for desktop notifications only.
settings_file() {  # password
  printf '%s\n' \
    '[保存配置]' '用户名=demo' "密码=$1" '店铺=1' '小号=e2e_taker' '担保金大于=1' '担保金小于=500' \
    "要抢任务数=$target_count" '收货区0=真' '收货区1=假' '收货区2=假' '收货区3=假' '次数=3' '自动过滤=假' \
    '任务提示=假' '确认支付=假' '马上带字好评=真' '马上不带字好评=真' '一天后带字好评=真' '二天后带字好评=真' \
    '三天后带字好评=真' '提示音路径=' '过滤内容=' \
    '[通知]' 'Webhook=' 'Webhook头=' '邮件服务器=' '邮件用户=' '邮件密码=' '邮件收件人=' "桌面通知=$desktop_notices" \
    '失联分钟=5' |
    sed 's/$/\r/' | iconv -f UTF-8 -t GBK
}
desktop_notices=真  # 假 where no notification service runs (weston)
write_settings() {
  settings_file demo123 >"$home/Configuration.dll" || fail "cannot write Configuration.dll"
  settings_file "" >"$work/Configuration.dll.saved" || fail "cannot write the expected Configuration.dll"
}

# "保存配置" at its place on the page 任务配置: 347, 449 on the panel at 5, 31 on the tab
# control at 2, 8, moved by the layout to 40 px above the panel's bottom, which is the same
# distance from the window's top whatever the menu bar's height.
click_save() {
  timeout 10 xdotool mousemove --window "$window" $((2 + 5 + 347 + 62)) $((8 + 31 + 478 + 13)) click 1 ||
    fail "xdotool could not click 保存配置"
}

# The history file's exact bytes for the given publishers (UTF-8 in, GBK out).
expected_history() {
  {
    printf '<?xml version="1.0" encoding="gb2312"?>\r\n<list>\r\n\t<config>'
    local name
    for name; do printf '\r\n\t\t<miss>\r\n\t\t\t<name>%s</name>\r\n\t\t</miss>' "$name"; done
    printf '\r\n\t</config>\r\n</list>'
  } | iconv -f UTF-8 -t GBK
}

# The program dates list pages and the history by the platform's day, in the platform's
# zone (VELKOR_PLATFORM_TZ, which the program and the fake platform read as well).
platform_date() { TZ=${VELKOR_PLATFORM_TZ:-Asia/Shanghai} date "$@"; }

check_history() {  # publishers...
  expected_history "$@" >"$work/history.expected"
  local files
  files=$(ls "$home/LOG")
  # The day may turn while the test runs; the file takes the day of the save.
  if [ "$files" != "$day_before.XML" ] && [ "$files" != "$(platform_date +%Y%m%d).XML" ]; then
    fail "LOG/ holds '$files', not the one history file of today ($day_before.XML)"
  fi
  cmp -s "$home/LOG/$files" "$work/history.expected" ||
    fail "LOG/$files differs from the two records expected: $(od -c "$home/LOG/$files" | head -n 12)"
}

# A run: its directory, and the fake platform with these options.
begin_run() {  # name, platform options...
  run="$work/$1"
  shift
  mkdir "$run"
  current_run=$run
  start_platform "$run" "$@"
  record="$run/requests.log"
}

# ---- run 1: the program wins the target count and stops by itself

xembed_runs() {
  begin_run run1 --open-tasks "$open_tasks" --require-login
  start_grabber "$run"
  wait_until "the main window showing" 30 find_window
  wait_until "the tray icon in the panel" 15 find_tray_icon
  wait_until "the normal (blue) tray icon" 10 icon_shows blue

  # 保存配置 with a keyring: the password goes there, the file keeps the rest.
  [ -z "$(keyring_password_of demo)" ] || fail "the keyring held a password before 保存配置"
  click_save
  wait_until "the box of 保存配置" 10 find_other_window
  timeout 10 xdotool windowfocus --sync "$other_window" && timeout 10 xdotool key Return ||
    fail "xdotool could not close the box of 保存配置"
  wait_until "the box of 保存配置 closing" 10 other_window_gone
  [ "$(keyring_password_of demo)" = demo123 ] || fail "保存配置 did not put the password into the keyring"
  cmp -s "$home/Configuration.dll" "$work/Configuration.dll.saved" ||
    fail "Configuration.dll after 保存配置 is not the settings without the password: $(iconv -f GBK -t UTF-8 "$home/Configuration.dll" | head -n 4)"

  press_start
  wait_until "the login after Alt+W on the page 抢任务" 15 has_requests "$record" "$login_re"
  wait_until "$target_count won tasks" 20 has_requests "$record" "$accept_re" "$target_count"
  wins_at=${EPOCHSECONDS}
  # A won task flashes the icon in the panel, red first, then yellow.
  wait_until "the tray icon flashing red" 5 icon_shows red
  wait_until "the tray icon flashing yellow" 5 icon_shows yellow
  # The program stops after the second win; give a wrong one the time to ask again.
  sleep 1.5
  stamps="$stamps $(platform_date +%Y%-m%-d)"

  [ "$(count_requests "$record" "$login_re")" -eq 1 ] || fail "not exactly one login request"
  requests "$record" "$login_re" | awk '$3 != "POST" { exit 1 }' || fail "the login was not a POST"
  [ "$(count_requests "$record" "$clock_re")" -eq 1 ] || fail "not exactly one clock page request"
  [ "$(first_arrival "$record" "$clock_re")" -gt "$(first_arrival "$record" "$login_re")" ] ||
    fail "the clock page was asked before the login"
  has_requests "$record" "$list_re" || fail "no list page was asked"
  [ "$(first_arrival "$record" "$list_re")" -gt "$(first_arrival "$record" "$clock_re")" ] ||
    fail "a list page was asked before the clock page"
  # 淘宝互动区 with only the zone 所有等待接手任务 checked: that one list page, of today.
  list_targets=$(requests "$record" "$list_re" | awk '{ print $4 }' | sort -u)
  today_ok=0
  for stamp in $stamps; do
    [ "$list_targets" = "/platform/taobaoList.asp?looklei=0&time=$stamp" ] && today_ok=1
  done
  [ "$today_ok" -eq 1 ] || fail "list pages other than zone 0 of today were asked: $list_targets"
  accepts=$(requests "$record" "$accept_re" | sort -n | awk '{ print $3, $4 }' | tr '\n' ';')
  # The first two tasks of the page, in the page's order, each once.
  [ "$accepts" = "GET /platform/k_jieshou.asp?id=1;GET /platform/k_jieshou.asp?id=2;" ] ||
    fail "the accepts were not those of tasks 1 and 2, in order: $accepts"
  [ "$(last_arrival "$record" "$program_re")" -eq "$(last_arrival "$record" "$accept_re")" ] ||
    fail "the program asked more after the second win: $(requests "$record" "$program_re" | tail -n 3)"
  # Kept-alive: the login, the clock page, the list page and the accepts share one connection.
  connections=$(requests "$record" "$program_re" | awk '{ print $2 }' | sort -u | wc -l)
  [ "$connections" -eq 1 ] || fail "the program's requests came over $connections connections, not one kept alive"
  unexpected=$(requests "$record" "$program_re" | awk '{ print $4 }' |
    grep -Ev "$login_re|$clock_re|$list_re|$accept_re")
  [ -z "$unexpected" ] || fail "unexpected requests: $unexpected"
  check_history 商家1 商家2
  cmp -s "$home/Configuration.dll" "$work/Configuration.dll.saved" || fail "the program changed Configuration.dll"
  wait_until "dunst holding a notification for each won task" 10 dunst_shows_won 1 2

  # The grabbed count, seen through what it does: Alt+W again must start (the button is
  # idle again) with a new login and clock page, and then no scan at all, since the count
  # 已抢任务数 now reads as the target 要抢任务数. Any other count would fetch a list page.
  lists_before=$(count_requests "$record" "$list_re")
  timeout 10 xdotool key alt+w || fail "xdotool could not press Alt+W"
  wait_until "a second login after Alt+W once the work had stopped" 15 has_requests "$record" "$login_re" 2
  wait_until "the second clock page" 15 has_requests "$record" "$clock_re" 2
  sleep 1.5
  [ "$(count_requests "$record" "$list_re")" -eq "$lists_before" ] ||
    fail "a new start scanned although the grabbed count had reached the target"
  [ "$(count_requests "$record" "$accept_re")" -eq "$target_count" ] || fail "a new start accepted more tasks"
  [ "$(last_arrival "$record" "$program_re")" -eq "$(last_arrival "$record" "$clock_re")" ] ||
    fail "the program asked more after the second clock page: $(requests "$record" "$program_re" | tail -n 3)"

  # Twenty flashes of 500 ms after the last win, then the normal icon again.
  flash_left=$((wins_at + 25 - EPOCHSECONDS))
  wait_until "the normal icon back after the flashing" $((flash_left > 1 ? flash_left : 1)) icon_shows blue

  # The work has ended by itself again; the close ends the program at once.
  mark "$platform_port" close
  close_window
  wait_for_exit 10
  mark "$platform_port" exited
  [ "$exit_status" -eq 0 ] || fail "the program ended with status $exit_status after the close"
  [ "$(last_arrival "$record" "$program_re")" -lt "$(first_arrival "$record" '^/e2e-mark/close$')" ] ||
    fail "the program asked the platform after the close"
  stop_platform "$run"
  [ "$won" = "won: 1 2" ] || fail "the platform counts other wins: '$won'"
  echo "desktop_e2e: run 1 passed: the password went into the keyring, 2 tasks won with the tray icon flashing, the scan stopped itself and a new start did not scan, status 0 after the close"

  # ---- run 2: the window closes while the work thread waits for a list page

  begin_run run2 --open-tasks 0 --require-login --list-delay-ms "$list_delay_ms"
  start_grabber "$run"
  wait_until "the main window showing" 30 find_window
  press_start
  # The file has no password: the login that gets on to the clock page used the keyring's.
  wait_until "the login after the restart" 15 has_requests "$record" "$login_re"
  wait_until "the clock page after a login with the keyring's password" 15 has_requests "$record" "$clock_re"
  wait_until "the first list page request" 20 has_requests "$record" "$list_re"
  mark "$platform_port" close
  close_window
  # The window goes at once, and the program ends as soon as its work thread has cut the
  # list page's request short.
  wait_until "the window hiding after the close" 5 window_hidden
  wait_for_exit 20
  mark "$platform_port" exited

  [ "$exit_status" -eq 0 ] || fail "the program ended with status $exit_status after the close"
  list=$(first_arrival "$record" "$list_re")
  close=$(first_arrival "$record" '^/e2e-mark/close$')
  exited=$(first_arrival "$record" '^/e2e-mark/exited$')
  [ $((close - list)) -lt $((list_delay_ms * 1000)) ] ||
    fail "the close came after the list page was answered (the machine is too slow for this test)"
  [ "$(last_arrival "$record" "$program_re")" -lt "$close" ] ||
    fail "the program asked the platform after the close: $(requests "$record" "$program_re" | tail -n 3)"
  [ $((exited - close)) -le 1500000 ] ||
    fail "the program took $(((exited - close) / 1000)) ms to end after the close, its list request still under way"
  stop_platform "$run"
  [ "$won" = "won:" ] || fail "the platform counts wins with no task open: '$won'"
  check_history 商家1 商家2
  echo "desktop_e2e: run 2 passed: the password came from the keyring, the program ended $(((exited - close) / 1000)) ms after the close, status 0"

  # ---- run 3: the tray icon's clicks and its menu's 退出程序

  begin_run run3 --open-tasks 0 --require-login
  start_grabber "$run"
  wait_until "the main window showing" 30 find_window
  wait_until "the tray icon in the panel" 15 find_tray_icon
  click_window "$tray_icon" 2
  wait_until "the window minimised by a middle click on the tray icon" 10 window_state_is Iconic
  click_window "$tray_icon" 1
  wait_until "the window back after a left click on the tray icon" 10 window_state_is Normal
  click_window "$tray_icon" 3
  wait_until "the menu 托盘菜单 after a right click on the tray icon" 10 find_other_window
  click_window "$other_window" 1  # its one item, 退出程序
  wait_for_exit 10
  [ "$exit_status" -eq 0 ] || fail "the program ended with status $exit_status after 退出程序"
  wait_until "the tray icon leaving the panel" 5 tray_icon_gone
  [ "$(count_requests "$record" "$program_re")" -eq 0 ] || fail "the program asked the platform without a Start"
  stop_platform "$run"
  echo "desktop_e2e: run 3 passed: middle and left clicks on the tray icon minimised and restored the window, 退出程序 ended the program with status 0"
}

# ---- run 4: the flashing on a StatusNotifierItem tray, the balloon through dunst

sni_run() {
  begin_run run4 --open-tasks "$open_tasks" --require-login
  # Every status the item announces, from before it exists to the end of the run.
  dbus-monitor --session "type='signal',interface='org.kde.StatusNotifierItem',member='NewStatus'" \
    >"$run/item-status.log" 2>&1 &
  local monitor=$!
  started_pids+=("$monitor")
  start_grabber "$run"
  wait_until "the main window showing" 30 find_window
  wait_until "the program's item registered with the panel's watcher" 15 find_sni_item
  wait_until "the item's normal (blue) icon" 10 sni_icon_shows blue
  sni_status_is Active || fail "the item's status is '$(sni_status)', not Active, before any task"

  press_start
  wait_until "$target_count won tasks" 20 has_requests "$record" "$accept_re" "$target_count"
  wins_at=${EPOCHSECONDS}
  wait_until "the item's icon flashing red" 5 sni_icon_shows red
  timeout 10 import -window root "$run/panel-flash.png" 2>/dev/null  # for the documentation
  sni_status_is Active || fail "the item's status turned '$(sni_status)' while it flashed"
  wait_until "the item's icon flashing yellow" 5 sni_icon_shows yellow
  sni_status_is Active || fail "the item's status turned '$(sni_status)' while it flashed"
  wait_until "dunst holding the balloon 任务提示 from the program" 10 dunst_shows_balloon
  local flash_left=$((wins_at + 25 - EPOCHSECONDS))
  wait_until "the item's normal icon back after the flashing" $((flash_left > 1 ? flash_left : 1)) sni_icon_shows blue
  sni_status_is Active || fail "the item's status is '$(sni_status)' after the flashing"
  ! grep -q NeedsAttention "$run/item-status.log" ||
    fail "the item announced the status NeedsAttention: $(grep -A1 NewStatus "$run/item-status.log" | head -n 6)"

  close_window
  wait_for_exit 10
  [ "$exit_status" -eq 0 ] || fail "the program ended with status $exit_status after the close"
  stop_platform "$run"
  [ "$won" = "won: 1 2" ] || fail "the platform counts other wins: '$won'"
  stop_process "$monitor"
  forget_pid "$monitor"
  echo "desktop_e2e: run 4 passed: the StatusNotifierItem flashed red and yellow and came back, its status stayed Active, the balloon came through dunst"
}

# ---- weston and its driver module

readonly wayland_socket=velkor-e2e
start_weston() {
  mkfifo "$work/driver.fifo" || fail "cannot make the driver's FIFO"
  VELKOR_E2E_DRIVER_FIFO="$work/driver.fifo" VELKOR_E2E_DRIVER_OUT="$work/driver.out" \
    weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 --idle-time=0 \
    --socket="$wayland_socket" --modules="$weston_driver" --log="$work/weston.log" >/dev/null 2>&1 &
  started_pids+=("$!")
  wait_until "weston listening on its socket" 15 test -S "$XDG_RUNTIME_DIR/$wayland_socket"
  export WAYLAND_DISPLAY=$wayland_socket
}

# drive COMMAND: hands a command to the driver module and prints its answer.
driver_answered() { [ "$(tail -n 1 "$work/driver.out" 2>/dev/null)" = end ]; }
drive() {
  rm -f "$work/driver.out"
  timeout 5 bash -c 'printf "%s\n" "$1" >"$2"' _ "$1" "$work/driver.fifo" || fail "weston's driver took no command"
  wait_until "weston's driver answering '$1'" 10 driver_answered
  sed '$d' "$work/driver.out"
}

wayland_window_shown() {
  grabber_alive || fail "the program ended before its window showed"
  drive windows | grep -qx 'Velkor维柯网抢任务系统V3.0'
}

# Evdev key codes of the driver's keyboard.
readonly key_tab=15 key_ctrl=29 key_alt=56 key_w=17 key_a=30 key_c=46

# ---- run 5: a native Wayland client of weston

wayland_run() {
  begin_run run5 --open-tasks "$open_tasks" --require-login
  qt_platform=wayland
  start_grabber "$run"
  wait_until "the window showing in weston" 30 wayland_window_shown

  # As in run 1: into the controls, on to the page 抢任务, and 开始工作 by Alt+W.
  drive "keys $key_tab $key_ctrl+$key_tab" >/dev/null
  sleep 0.3
  drive "keys $key_alt+$key_w" >/dev/null
  wait_until "the login after Alt+W on the page 抢任务" 15 has_requests "$record" "$login_re"
  wait_until "$target_count won tasks" 20 has_requests "$record" "$accept_re" "$target_count"
  accepts=$(requests "$record" "$accept_re" | sort -n | awk '{ print $3, $4 }' | tr '\n' ';')
  [ "$accepts" = "GET /platform/k_jieshou.asp?id=1;GET /platform/k_jieshou.asp?id=2;" ] ||
    fail "the accepts were not those of tasks 1 and 2, in order: $accepts"

  # On through the page's controls until the one focused is the log, all of it copied.
  local step
  for step in 1 2 3 4 5 6; do
    drive "keys $key_ctrl+$key_a $key_ctrl+$key_c" >/dev/null
    wait_until "the copy on the clipboard" 5 clipboard_read
    grep -q '准备就绪' "$run/log.txt" && break
    drive "keys $key_tab" >/dev/null
  done
  grep -q '^系统托盘不可用，本程序不显示托盘图标' "$run/log.txt" ||
    fail "the log has no notice of the missing tray: $(head -n 5 "$run/log.txt")"
  grep -q '准备就绪，开始扫描' "$run/log.txt" || fail "the log has no ready line: $(head -n 5 "$run/log.txt")"

  drive close >/dev/null
  wait_for_exit 10
  [ "$exit_status" -eq 0 ] || fail "the program ended with status $exit_status after weston's close"
  stop_platform "$run"
  [ "$won" = "won: 1 2" ] || fail "the platform counts other wins: '$won'"
  echo "desktop_e2e: run 5 passed: the Wayland window showed, Alt+W won 2 tasks, the log told of the missing tray, status 0 after the close"
}
# What the clipboard holds as text into the run's log.txt; the copy may take a moment.
clipboard_read() {
  drive "selection text/plain;charset=utf-8" >"$current_run/log.txt"
  [ -s "$current_run/log.txt" ] || sleep 0.2
  return 0
}

day_before=$(platform_date +%Y%m%d)
stamps="$(platform_date +%Y%-m%-d)"  # list pages carry the day without leading zeros
[ "$e2e_case" = wayland ] && desktop_notices=假
write_settings
case "$e2e_case" in
  xembed | sni)
    start_xvfb
    start_desktop
    ;;
  wayland)
    start_keyring
    start_weston
    ;;
esac
case "$e2e_case" in
  xembed) xembed_runs ;;
  sni) sni_run ;;
  wayland) wayland_run ;;
esac
current_run=""
echo "desktop_e2e: $e2e_case passed in $((EPOCHSECONDS - started)) s"
