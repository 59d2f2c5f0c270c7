# SPDX-License-Identifier: MIT
# Shared by the test scripts that start real programs (sourced, after `set -euo pipefail`
# and with $work set): a fresh work directory with its own HOME, every process started
# with `started $!` ended by its PID when the script ends, free ports on 127.0.0.1, waits
# with a bound, and the fake platform.

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/home"
pids=()
started() { pids+=("$1"); }
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_all EXIT

# The programs never reach a desktop's secret store, the user's files or a proxy of the
# environment.
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
unset DBUS_SESSION_BUS_ADDRESS http_proxy https_proxy all_proxy HTTPS_PROXY ALL_PROXY no_proxy NO_PROXY

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# wait_for SECONDS COMMAND...: until the command succeeds; fails after SECONDS.
wait_for() {
  local end=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}

# start_platform NAME FAKE_PLATFORM [OPTION...]: a fake platform on a free port; its
# address in $platform_url, its output in $work/NAME.out.
start_platform() {
  local name=$1 program=$2; shift 2
  "$program" --port 0 "$@" >"$work/$name.out" 2>"$work/$name.err" &
  started $!
  wait_for 10 grep -q 'listening on' "$work/$name.out" || fail "the fake platform did not start: $(cat "$work/$name.err")"
  platform_url=$(sed -n 's/.*listening on \(http:[^ ]*\).*/\1/p' "$work/$name.out")
}
