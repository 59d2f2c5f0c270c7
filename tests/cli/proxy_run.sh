#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# velkor-grab through a real proxy (tinyproxy on 127.0.0.1, its own configuration and log
# in WORK_DIR): with the setting 代理 the login, the clock page, the list pages and the
# accepts go through it, and so does a notification; the environment's http_proxy is
# followed when there is no setting, and no_proxy bypasses it; a proxy nobody listens on
# gives one line that names the proxy. Every process started here is ended by its PID.
# Arguments: VELKOR_GRAB FAKE_PLATFORM SOURCE_DIR WORK_DIR [WAIT_SECONDS]
set -euo pipefail
grab=$1 fake=$2 source=$3 work=$4 bound=${5:-30}

source "$source/tests/support/script_support.sh"
command -v tinyproxy >/dev/null || fail "tinyproxy is missing: install the package tinyproxy (scripts/install-deps)"
command -v python3 >/dev/null || fail "python3 is missing"

proxy_port=$(free_port)
cat >"$work/tinyproxy.conf" <<EOF
Port $proxy_port
Listen 127.0.0.1
Allow 127.0.0.1
Timeout 30
MaxClients 20
LogFile "$work/tinyproxy.log"
LogLevel Info
DisableViaHeader Yes
EOF
tinyproxy -d -c "$work/tinyproxy.conf" >"$work/tinyproxy.out" 2>&1 &
started $!
wait_for 10 grep -q 'Accepting connections' "$work/tinyproxy.log" || fail "tinyproxy did not start: $(cat "$work/tinyproxy.out")"
through_proxy() {  # the requests tinyproxy has taken so far
  grep -c 'Request (file descriptor' "$work/tinyproxy.log" || true
}

# A platform with four tasks any accept wins: a run of target 2 ends by itself.
start_platform platform "$fake" --open-tasks 4 --record-file "$work/platform.requests"
platform=$platform_url

run="$work/run"
mkdir -m 0700 "$run"
export VELKOR_HOME="$run" VELKOR_PLATFORM_URL="$platform"
printf 'demo123\n' | "$grab" settings password --stdin 用户名=demo 小号=buyer >"$work/settings.out" 2>&1 ||
  fail "settings: $(cat "$work/settings.out")"
"$grab" settings set 店铺=1 收货区0=真 收货区1=真 马上带字好评=真 担保金大于=1 担保金小于=500 要抢任务数=2 \
  代理="http://127.0.0.1:$proxy_port" >>"$work/settings.out" 2>&1 || fail "settings: $(cat "$work/settings.out")"
"$grab" settings show >"$work/show.out" 2>&1
grep -qx "代理=http://127.0.0.1:$proxy_port" "$work/show.out" || fail "settings show: $(cat "$work/show.out")"

# run NAME [ENV...]: one run to its target, within the bound.
run_to_target() {
  local name=$1; shift
  if ! env "$@" timeout "$bound" "$grab" >"$work/$name.out" 2>"$work/$name.err"; then
    fail "the run '$name' did not end at its target: $(tail -5 "$work/$name.err") $(tail -5 "$work/$name.out")"
  fi
}

# 1. The setting: every step goes through the proxy, even with an environment proxy set.
# tinyproxy logs the first request of a kept-alive connection only (it relays the rest),
# so the platform's own record tells the steps, and each of its connections must be one
# that tinyproxy opened: a request sent past the proxy would come on a connection more.
run_to_target setting http_proxy=http://127.0.0.1:1
for path in k_shuazuan_lochuli.asp taobaoshua.asp taobaoList.asp k_jieshou.asp; do
  grep -q " /platform/$path" "$work/platform.requests" || fail "the platform never saw /platform/$path"
done
grep -q "Request (file descriptor [0-9]*): POST $platform/platform/k_shuazuan_lochuli.asp" "$work/tinyproxy.log" ||
  fail "the login did not go through the proxy: $(grep 'Request (' "$work/tinyproxy.log" | head -5)"
platform_connections=$(awk '{ print $2 }' "$work/platform.requests" | sort -u | wc -l)
proxy_connections=$(grep -c "opening connection to ${platform#http://}\$" "$work/tinyproxy.log" || true)
[ "$platform_connections" -eq "$proxy_connections" ] ||
  fail "the platform had $platform_connections connections, the proxy opened $proxy_connections to it"
grep -q "经代理 127.0.0.1:$proxy_port 连接平台（设置的代理）" "$work/setting.err" || fail "the runner does not say which proxy: $(head -5 "$work/setting.err")"

# 2. A notification takes the same way: the webhook's POST is the proxy's.
section=$(printf '\xcd\xa8\xd6\xaa')  # 通知 in GBK
printf '[%s]\r\nWebhook=%s/hook\r\n' "$section" "$platform" >>"$run/Configuration.dll"
"$grab" --test-notify >"$work/notify.out" 2>&1 || true  # the platform has no /hook: refused, but sent
grep -q "Request (file descriptor [0-9]*): POST $platform/hook" "$work/tinyproxy.log" ||
  fail "the webhook did not go through the proxy: $(cat "$work/notify.out")"

# 3. No setting: the environment's http_proxy is followed, and no_proxy bypasses it.
"$grab" settings set 代理= >>"$work/settings.out" 2>&1 || fail "clearing 代理: $(cat "$work/settings.out")"
start_platform platform2 "$fake" --open-tasks 4
export VELKOR_PLATFORM_URL=$platform_url
before=$(through_proxy)
run_to_target environment http_proxy="http://127.0.0.1:$proxy_port"
after=$(through_proxy)
[ "$after" -gt "$before" ] || fail "http_proxy was not followed: the proxy took no request"
grep -q "经代理 127.0.0.1:$proxy_port 连接平台（环境变量）" "$work/environment.err" ||
  fail "the runner does not say the proxy is the environment's: $(head -3 "$work/environment.err")"
start_platform platform3 "$fake" --open-tasks 4
export VELKOR_PLATFORM_URL=$platform_url
run_to_target bypass http_proxy="http://127.0.0.1:$proxy_port" no_proxy=localhost,127.0.0.1
[ "$(through_proxy)" -eq "$after" ] || fail "no_proxy did not bypass the proxy: $(tail -3 "$work/tinyproxy.log")"
grep -q "不经代理直接连接平台" "$work/bypass.err" || fail "the runner does not say it bypasses the proxy: $(head -3 "$work/bypass.err")"

# 4. A proxy nobody listens on: one line naming it, not the platform, however long it lasts.
dead=$(free_port)
"$grab" settings set 代理="http://127.0.0.1:$dead" >>"$work/settings.out" 2>&1 || fail "settings: $(cat "$work/settings.out")"
"$grab" >"$work/dead.out" 2>"$work/dead.err" &
runner=$!
started "$runner"
line="连接平台失败：代理服务器 127.0.0.1:$dead 拒绝连接，"
wait_for "$bound" grep -q "$line" "$work/dead.out" || fail "no line naming the proxy: $(cat "$work/dead.out")"
sleep 2  # the back-off tries again meanwhile
kill -TERM "$runner"
wait "$runner" || true
[ "$(grep -c "连接平台失败" "$work/dead.out")" -eq 1 ] || fail "not one line: $(cat "$work/dead.out")"

echo "velkor-grab went through tinyproxy ($(through_proxy) requests), bypassed it with no_proxy, and named a dead one"
