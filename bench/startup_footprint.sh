#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The desktop program's start-up footprint under an Xvfb of its own: the time until its
# window is mapped, next to a minimal Qt window started the same way, and what it holds
# once idle (resident memory, OpenGL/LLVM and Qt WebEngine mappings, child processes).
#
# usage: bench/startup_footprint.sh [BUILD_DIR] [RUNS] [IDLE_MS]
# Runs alternate between the two programs; the medians are printed. Not a test.
set -euo pipefail

build=${1:-build}
runs=${2:-7}
idle_ms=${3:-3000}
shown=$build/bench/bench_window_shown
minimal=$build/bench/bench_minimal_window
grabber=$build/app/velkor-grabber
for program in "$shown" "$minimal" "$grabber"; do
  [ -x "$program" ] || { echo "startup_footprint: $program is not built" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "startup_footprint: Xvfb is not installed" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/velkor-footprint.XXXXXX")
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do grep -q '^[0-9]' "$work/display" && break; sleep 0.05; done
grep -q '^[0-9]' "$work/display" || { echo "startup_footprint: Xvfb gave no display" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# Both programs get the same fresh desktop: a home and XDG directories of their own and a
# session bus address where nothing listens, so neither waits for a keyring.
mkdir -p "$work/home/LOG" "$work/user/config" "$work/user/cache" "$work/user/data"
mkdir -m 700 "$work/user/runtime"
run_env=(env -u WAYLAND_DISPLAY -u SESSION_MANAGER -u QT_QPA_PLATFORM
  DBUS_SESSION_BUS_ADDRESS="unix:path=$work/user/runtime/no-bus" HOME="$work/user"
  XDG_CONFIG_HOME="$work/user/config" XDG_CACHE_HOME="$work/user/cache" XDG_DATA_HOME="$work/user/data"
  XDG_RUNTIME_DIR="$work/user/runtime" VELKOR_HOME="$work/home" VELKOR_PLATFORM_URL="http://127.0.0.1:9")

measure() {  # name program: one line of figures into $work/name.txt
  "${run_env[@]}" "$shown" "$idle_ms" "$(realpath "$2")" >>"$work/$1.txt"
}

for _ in $(seq 1 "$runs"); do
  measure minimal "$minimal"
  measure grabber "$grabber"
done

median() {  # file key
  sed -n "s/.*\b$2=\([0-9.]*\).*/\1/p" "$1" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
flags() {  # file key: the distinct values seen
  sed -n "s/.*\b$2=\([a-z0-9]*\).*/\1/p" "$1" | sort -u | paste -sd/
}

for name in minimal grabber; do
  printf '%-8s window shown %7.1f ms (median of %d)  idle resident %6.1f MB  OpenGL/LLVM mapped: %s  WebEngine mapped: %s  child processes: %s\n' \
    "$name" "$(median "$work/$name.txt" shown_ms)" "$runs" \
    "$(awk -v kb="$(median "$work/$name.txt" rss_kb)" 'BEGIN { print kb / 1024 }')" \
    "$(flags "$work/$name.txt" gl)" "$(flags "$work/$name.txt" webengine)" "$(flags "$work/$name.txt" children)"
done
awk -v g="$(median "$work/grabber.txt" shown_ms)" -v m="$(median "$work/minimal.txt" shown_ms)" \
  'BEGIN { printf "ratio    velkor-grabber / minimal window: %.2fx\n", g / m }'
