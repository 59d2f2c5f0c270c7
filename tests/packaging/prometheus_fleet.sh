#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A fleet of two runners watched by a real Prometheus: two velkor-grab runners (accounts
# alice and bob, each in its own run directory) poll the fake platform and serve
# --metrics; Prometheus, started with the packaged scrape job (file-based discovery, the
# account as a label) and the packaged rules, scrapes them every second. Its HTTP API must
# show both targets up, a fleet poll rate within 10 % of what the runners themselves say,
# and a 95th percentile of the round trip read from the histograms.
# Everything listens on 127.0.0.1 and lives in WORK_DIR; every process started here is
# ended by its PID.
# Arguments: VELKOR_GRAB FAKE_PLATFORM SOURCE_DIR WORK_DIR [MEASURE_SECONDS]
set -euo pipefail
grab=$1 fake=$2 source=$3 work=$4 measure=${5:-16}

source "$source/tests/support/script_support.sh"
for tool in prometheus curl jq python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps)"
done
mkdir -p "$work/prometheus/data" "$work/prometheus/targets"

holds() {  # a comparison of numbers, in awk
  awk "BEGIN { exit !($1) }"
}
# The platform answers every list page 20 ms late, so that both runners poll at a steady rate.
start_platform platform "$fake" --list-delay-ms 20
platform=$platform_url

targets=""
for account in alice bob; do
  run="$work/run-$account"
  mkdir -m 0700 "$run"
  printf 'demo123\n' | VELKOR_HOME="$run" "$grab" settings password --stdin 用户名=demo 小号="$account" \
    >"$work/settings-$account.out" 2>&1 || fail "settings for $account: $(cat "$work/settings-$account.out")"
  VELKOR_HOME="$run" "$grab" settings set 店铺=1 收货区0=真 收货区1=真 马上带字好评=真 担保金大于=1 \
    担保金小于=500 要抢任务数=5 >>"$work/settings-$account.out" 2>&1 ||
    fail "settings for $account: $(cat "$work/settings-$account.out")"
  port=$(free_port)
  VELKOR_HOME="$run" VELKOR_PLATFORM_URL="$platform" "$grab" --metrics "127.0.0.1:$port" \
    >"$work/runner-$account.out" 2>"$work/runner-$account.err" &
  started $!
  wait_for 10 curl -sf "http://127.0.0.1:$port/metrics" ||
    fail "the runner of $account serves no metrics: $(cat "$work/runner-$account.err")"
  eval "port_$account=$port"
  targets+="- targets: [\"127.0.0.1:$port\"]"$'\n'"  labels:"$'\n'"    account: $account"$'\n'
done
printf '%s' "$targets" >"$work/prometheus/targets/fleet.yml"

# The packaged scrape job, with its places moved into the test's directory and a scrape
# every second.
config="$work/prometheus/prometheus.yml"
sed -e "s|/etc/prometheus/velkor-rules.yml|$source/packaging/prometheus/velkor-rules.yml|" \
    -e "s|/etc/prometheus/velkor/\*.yml|$work/prometheus/targets/*.yml|" \
    -e 's|scrape_interval: 15s|scrape_interval: 1s|' -e 's|evaluation_interval: 15s|evaluation_interval: 1s|' \
    -e 's|refresh_interval: 1m|refresh_interval: 1s|' \
    "$source/packaging/prometheus/velkor-scrape.yml" >"$config"
grep -q 'scrape_interval: 1s' "$config" || fail "the packaged scrape job has no 15 s scrape interval to replace"
promtool check config "$config" >"$work/promtool.out" 2>&1 || fail "promtool check config: $(cat "$work/promtool.out")"

web_port=$(free_port)
api="http://127.0.0.1:$web_port/api/v1"
prometheus --config.file="$config" --storage.tsdb.path="$work/prometheus/data" \
  --web.listen-address="127.0.0.1:$web_port" >"$work/prometheus.log" 2>&1 &
started $!
wait_for 30 curl -sf "http://127.0.0.1:$web_port/-/ready" || fail "Prometheus did not start: $(tail -5 "$work/prometheus.log")"

query() {  # PromQL -> the API's JSON answer
  curl -sf --get "$api/query" --data-urlencode "query=$1"
}
# One number from an instant query with one result; empty when there is none.
scalar() {
  query "$1" | jq -r 'if .data.result | length == 1 then .data.result[0].value[1] else empty end'
}

# Both targets up, each with its account.
both_up() {
  [ "$(query 'up{job="velkor"} == 1' | jq -r '[.data.result[].metric.account] | sort | join(",")')" = "alice,bob" ]
}
wait_for 30 both_up || fail "the two runners are not both up: $(query 'up' | jq -c .data.result)"
health=$(curl -sf "$api/targets" | jq -r '[.data.activeTargets[] | select(.labels.job == "velkor") | .health] | join(",")')
[ "$health" = "up,up" ] || fail "target health: $health"
rules=$(curl -sf "$api/rules" | jq -r '[.data.groups[] | select(.name == "velkor") | .rules[].name] | length')
[ "$rules" = 6 ] || fail "Prometheus loaded $rules of the 6 packaged rules"

# Long enough for the 15 s window to hold only steady polling.
sleep "$measure"

runner_rates() {  # the sum of both runners' own polls per second over their last 10 s
  local total=0 rate
  for port in "$port_alice" "$port_bob"; do
    rate=$(curl -sf "http://127.0.0.1:$port/metrics" | sed -n 's/^velkor_polls_per_second{window="10s"} //p')
    total=$(awk -v a="$total" -v b="$rate" 'BEGIN { print a + b }')
  done
  echo "$total"
}
close=""
for attempt in 1 2 3 4 5; do
  fleet=$(scalar 'sum(rate(velkor_polls_total{job="velkor"}[15s]))')
  own=$(runner_rates)
  [ -n "$fleet" ] || fail "no fleet poll rate: $(query 'velkor_polls_total' | jq -c .data.result)"
  echo "attempt $attempt: Prometheus sum(rate(velkor_polls_total[15s])) = $fleet, the runners say $own"
  if holds "$own > 1 && $fleet >= 0.9 * $own && $fleet <= 1.1 * $own"; then
    close=yes
    break
  fi
  sleep 2
done
[ -n "$close" ] || fail "the fleet's poll rate in Prometheus is not within 10 % of the runners' own"

p95=$(scalar 'histogram_quantile(0.95, sum by (le) (rate(velkor_list_request_duration_seconds_bucket{job="velkor"}[15s])))')
echo "95th percentile of the round trip across the fleet: $p95 s"
[ -n "$p95" ] || fail "histogram_quantile gave no result"
# The platform holds every list page 20 ms, so the percentile lies above that.
holds "$p95 >= 0.02 && $p95 <= 10" || fail "the 95th percentile $p95 s is not a round trip of 20 ms or more"
start=$(scalar 'min(velkor_run_start_time_seconds{job="velkor"})')
holds "$start > $(date +%s) - 600" || fail "velkor_run_start_time_seconds says $start"

echo "Prometheus scraped both runners: fleet rate $fleet polls/s, p95 $p95 s"
