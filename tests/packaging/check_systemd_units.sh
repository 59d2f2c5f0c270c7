#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a fresh prefix and checks the systemd units installed there
# with systemd-analyze: ExecStart names the installed program (also when staged with
# DESTDIR), `verify` has nothing to say about the per-account template (alone and with
# the clock drop-in) nor about the user unit, the template stays hardened and the
# drop-in grants the clock and nothing more.
# Exits 77 (skipped) only when systemd-analyze cannot verify even a trivial unit here.
# Arguments: BUILD_DIR WORK_DIR BINDIR SYSTEM_UNIT_DIR USER_UNIT_DIR SYSUSERS_DIR DOC_DIR
set -euo pipefail
build=$1 work=$2 bindir=$3 system_units=$4 user_units=$5 sysusers=$6 docdir=$7

fail() { echo "FAIL: $*" >&2; exit 1; }

# Run as root, systemd-analyze leaves the mark /run/systemd/systemd-units-load, as a
# starting manager does. In a mount namespace of its own with a fresh /run/systemd the
# mark stays inside the test.
if [ "$(id -u)" = 0 ] && [ -z "${VELKOR_OWN_RUN_SYSTEMD:-}" ] && [ -d /run/systemd ] &&
   unshare --mount --propagation private sh -c 'mount -t tmpfs tmpfs /run/systemd' 2>/dev/null; then
  export VELKOR_OWN_RUN_SYSTEMD=1
  exec unshare --mount --propagation private sh -c 'mount -t tmpfs tmpfs /run/systemd && exec "$0" "$@"' "$0" "$@"
fi

command -v systemd-analyze >/dev/null || fail "systemd-analyze is missing: install the package systemd (scripts/install-deps)"

rm -rf "$work"
mkdir -p "$work/probe" "$work/runtime" "$work/home"
chmod 700 "$work/runtime"
# The user manager's paths lie in the test's own directory, never the user's.
user_env=(env XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
          XDG_DATA_HOME="$work/home/.local/share")
analyze=(systemd-analyze --man=no --recursive-errors=no)

# Can this machine verify at all? And would it tell about a mistake?
printf '[Service]\nExecStart=/bin/true\n' >"$work/probe/velkor-probe.service"
printf '[Service]\nExecStart=/bin/true\nExecStratPre=/bin/true\n' >"$work/probe/velkor-typo.service"
if ! probe=$("${analyze[@]}" verify "$work/probe/velkor-probe.service" 2>&1); then
  echo "SKIP: systemd-analyze cannot verify units on this machine: $probe"
  exit 77
fi
typo=$("${analyze[@]}" verify "$work/probe/velkor-typo.service" 2>&1 || true)
[ -n "$typo" ] || fail "systemd-analyze verify says nothing about an unknown key, so it cannot check the units"

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
program="$prefix/$bindir/velkor-grab"
[ -x "$program" ] || fail "velkor-grab is not installed at $program"
[ -s "$prefix/$sysusers/velkor.conf" ] || fail "the service's user is not declared in $sysusers/velkor.conf"
[ -s "$prefix/$docdir/examples/set-clock.conf" ] || fail "the clock drop-in example is not installed"

template="$prefix/$system_units/velkor-grab@.service"
user_unit="$prefix/$user_units/velkor-grab.service"
for unit in "$template" "$user_unit"; do
  [ -s "$unit" ] || fail "not installed: $unit"
  grep -qxF "ExecStart=$program" "$unit" || fail "$unit does not start $program: $(grep ExecStart "$unit")"
done

# verify prints warnings (unknown keys, bad values) but may still succeed: both count.
check() {
  local what=$1; shift
  local output
  if ! output=$("$@" 2>&1) || [ -n "$output" ]; then fail "$what: $output"; fi
}
check "the template for account alice" "${analyze[@]}" verify "$prefix/$system_units/velkor-grab@alice.service"

with_clock="$work/with-clock"
mkdir -p "$with_clock/velkor-grab@.service.d"
cp "$template" "$with_clock/"
cp "$prefix/$docdir/examples/set-clock.conf" "$with_clock/velkor-grab@.service.d/"
check "the template with the clock drop-in" "${analyze[@]}" verify "$with_clock/velkor-grab@alice.service"

check "the user unit" "${user_env[@]}" "${analyze[@]}" --user verify "$user_unit"

# The unit as systemd resolves it (at the debug level verify dumps the loaded unit on
# standard output): each "Name: value" line given must be there. The debug log goes to
# standard error and is left out: mixed into the same pipe, it could land inside a line
# of the dump, which standard output writes in blocks.
resolved() {
  local unit=$1; shift
  local dump
  dump=$(SYSTEMD_LOG_LEVEL=debug "$@" verify "$unit" 2>/dev/null | sed -n '/^\t-> Unit /,$p') || true
  printf '%s\n' "$dump"
}
missing_line() {  # dump line...: the first line the dump lacks; nothing when it has them all
  local dump=$1; shift
  for line in "$@"; do
    printf '%s\n' "$dump" | grep -qxF -- "$line" || { printf '%s' "$line"; return; }
  done
}
# what unit command... -- line...: sets $dump to the unit as resolved. On a loaded machine
# the dump has come out cut short now and then (twice in CI, never when run alone), so a
# dump that lacks a line is asked for again; a line missing three times is a fault.
expect_resolved() {
  local what=$1 unit=$2; shift 2
  local command=()
  while [ "$1" != "--" ]; do command+=("$1"); shift; done
  shift
  local attempt missing
  for attempt in 1 2 3; do
    dump=$(resolved "$unit" "${command[@]}")
    missing=$(missing_line "$dump" "$@")
    [ -z "$missing" ] && return 0
    echo "attempt $attempt: $what: resolved without the line '$missing' ($(printf '%s\n' "$dump" | wc -l) lines)" >&2
  done
  printf '%s\n' "$dump" | tail -n 20 >&2
  fail "$what: resolved without the line '$missing'"
}
expect_resolved "the template for account alice" "$prefix/$system_units/velkor-grab@alice.service" \
  "${analyze[@]}" -- \
  $'\t\t\tCommand Line: '"$program" $'\t\tUser: velkor' $'\t\tStateDirectory: velkor/alice' \
  $'\t\tEnvironment: VELKOR_HOME=/var/lib/velkor/alice' $'\t\tWorkingDirectory: /var/lib/velkor/alice' \
  $'\t\tRestart: on-failure' $'\t\tStandardOutput: journal' $'\t\tProtectClock: yes' $'\t\tCapabilityBoundingSet: '
expect_resolved "the template with the clock drop-in" "$with_clock/velkor-grab@alice.service" "${analyze[@]}" -- \
  $'\t\tProtectClock: no' $'\t\tCapabilityBoundingSet: cap_sys_time' $'\t\tAmbientCapabilities: cap_sys_time' \
  $'\t\tUser: velkor' $'\t\tEnvironment: VELKOR_HOME=/var/lib/velkor/alice'
expect_resolved "the user unit" "$user_unit" "${user_env[@]}" "${analyze[@]}" --user -- \
  $'\t\t\tCommand Line: '"$program" $'\t\tRestart: on-failure' $'\t\tUMask: 0077'
session=$dump
# The user unit leaves the run directory to the program, as the desktop program does.
! printf '%s\n' "$session" | grep -q 'VELKOR_HOME' || fail "the user unit sets VELKOR_HOME"

# The hardening, as systemd itself judges the unit: each line named must be kept (✓) or
# given up (✗). The drop-in gives up exactly the clock, and nothing else.
expect() {
  local mark=$1 unit=$2; shift 2
  local report
  report=$("${analyze[@]}" security --offline=yes "$unit" 2>&1) || fail "systemd-analyze security $unit: $report"
  for setting in "$@"; do
    printf '%s\n' "$report" | awk -v m="$mark" -v s="$setting" '$1 == m && $2 == s { found = 1 } END { exit !found }' ||
      fail "$unit: expected $mark $setting in: $(printf '%s\n' "$report" | grep -F -- "$setting")"
  done
}
hardening=(NoNewPrivileges= ProtectSystem= PrivateTmp= ProtectHome= PrivateDevices= User=/DynamicUser=
           SystemCallFilter=~@mount SystemCallFilter=~@module RestrictNamespaces=~user MemoryDenyWriteExecute=)
# The calls that set the clock are among the privileged ones.
clock=(ProtectClock= CapabilityBoundingSet=~CAP_SYS_TIME SystemCallFilter=~@clock SystemCallFilter=~@privileged)
expect ✓ "$prefix/$system_units/velkor-grab@alice.service" "${hardening[@]}" "${clock[@]}"
expect ✓ "$with_clock/velkor-grab@alice.service" "${hardening[@]}"
expect ✗ "$with_clock/velkor-grab@alice.service" "${clock[@]}"

# A staged install (packagers) names the final place, not the staging directory.
stage="$work/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /opt/velkor >/dev/null
staged="$stage/opt/velkor/$system_units/velkor-grab@.service"
grep -qxF "ExecStart=/opt/velkor/$bindir/velkor-grab" "$staged" || fail "the staged unit starts $(grep ExecStart "$staged")"

echo "The systemd units pass systemd-analyze verify in $prefix"
