#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The headless runner against a fake platform that misbehaves, for a while: how many
# requests each step sent, what the log said, how the run ended. Give two builds' programs
# in turn to compare them (the fake platform stays the same).
#
#   bench/hostile_platform.sh VELKOR_GRAB FAKE_PLATFORM SECONDS [--open-tasks N] [--throttle N/W]
#                             [--delay S] [--log-blocked] -- [MISBEHAVIOUR...]
#
# MISBEHAVIOUR as velkor-fake-platform --misbehave takes it (login:status:404, list:status:429,
# accept:redirect-loop, ...). --log-blocked puts a file where the directory LOG belongs, so
# that no history file can be written, as on a full disk. The run directory is a new temporary one; the runner may not set
# the computer's clock (setpriv when run as root). Prints one line:
#   requests login=.. clock=.. list=.. accept=.. confirm=.. mytasks=.. foreign=.. | log: failing=..
#   recovered=.. slow-down=.. unknown=.. gave-up=.. missed=.. won=.. | history records=.. |
#   exit=.. cpu=..s
set -euo pipefail

grab=$1 platform=$2 seconds=$3
shift 3
open_tasks=0 throttle="" delay="" log_blocked=""
while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
  case $1 in
    --open-tasks) open_tasks=$2; shift 2 ;;
    --throttle) throttle=$2; shift 2 ;;
    --delay) delay=$2; shift 2 ;;
    --log-blocked) log_blocked=1; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
shift
misbehave=()
for m in "$@"; do misbehave+=(--misbehave "$m"); done

dir=$(mktemp -d)
trap 'kill "$fake" 2>/dev/null || true; wait "$fake" 2>/dev/null || true; rm -rf "$dir"' EXIT
port=$((20000 + RANDOM % 20000))
extra=()
[ -n "$throttle" ] && extra+=(--throttle "$throttle")
"$platform" --port "$port" --open-tasks "$open_tasks" --record-file "$dir/requests" "${extra[@]}" "${misbehave[@]}" \
  >"$dir/platform.out" 2>&1 &
fake=$!
for _ in $(seq 1 50); do (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done

run_env=(env -u DBUS_SESSION_BUS_ADDRESS VELKOR_HOME="$dir" VELKOR_PLATFORM_URL="http://127.0.0.1:$port")
printf 'demo123\n' | "${run_env[@]}" "$grab" settings password --stdin 用户名=demo 小号=buyer 担保金大于=0 \
  担保金小于=1000 >/dev/null
"${run_env[@]}" "$grab" settings set 店铺=淘宝互动区 要抢任务数=100000 收货区0=真 马上带字好评=真 \
  确认支付=真 自动过滤=假 >/dev/null
if [ -n "$log_blocked" ]; then : >"$dir/LOG"; else mkdir -p "$dir/LOG"; fi

nosettime=()
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then nosettime=(setpriv --bounding-set -sys_time --); fi
options=()
[ -n "$delay" ] && options+=(--delay "$delay")
start=$(date +%s.%N)
"${run_env[@]}" "${nosettime[@]}" "$grab" "${options[@]}" >"$dir/out" 2>"$dir/err" &
runner=$!
sleep "$seconds"
kill -TERM "$runner" 2>/dev/null || true
status=0
wait "$runner" || status=$?
kill -TERM "$fake" 2>/dev/null || true
wait "$fake" 2>/dev/null || true

count() { grep -c -- "$1" "$dir/out" "$dir/err" 2>/dev/null | awk -F: '{s += $NF} END {print s + 0}'; }
steps=$(awk '
  { t = $4 }
  t ~ /k_shuazuan_lochuli/ { login++; next }
  t ~ /taobaoshua/ { clock++; next }
  t ~ /(taobao|paipai|youa)List\.asp/ { list++; next }
  t ~ /jieshou\.asp/ { accept++; next }
  t ~ /chuli=myrenwu/ { mytasks++; next }
  t ~ /_renwu\.asp/ { confirm++; next }
  END { printf "login=%d clock=%d list=%d accept=%d confirm=%d mytasks=%d", login, clock, list, accept, confirm, mytasks }
' "$dir/requests")
foreign=$(sed -n 's/^foreign site requests: //p' "$dir/platform.out" | tail -1)
records=0
for f in "$dir"/LOG/*.XML; do if [ -e "$f" ]; then records=$((records + $(grep -o '<name>' "$f" | wc -l))); fi; done
unsaved=$(grep -o '仍有 [0-9]* 条发布人记录' "$dir/err" | grep -o '[0-9]*' | tail -1 || true)
printf 'requests %s foreign=%s | log: failing=%s recovered=%s slow-down=%s unknown=%s gave-up=%s missed=%s won=%s | history records=%s unsaved said=%s | exit=%s elapsed=%.1fs\n' \
  "$steps" "${foreign:-0}" "$(count 连接平台失败)" "$(count 平台已恢复应答)" "$(count 平台要求放慢请求)" \
  "$(count 接手结果未知)" "$(count 已放弃)" "$(count 没帮您抢到)" "$(count 此任务乎合条件已经接手)" "$records" "${unsaved:-0}" \
  "$status" "$(echo "$(date +%s.%N) - $start" | bc)"
