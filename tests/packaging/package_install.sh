#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages as a user meets them: scripts/package builds them from this build
# (and checks them with lintian, desktop-file-validate and appstreamcli), apt-get installs
# them into this machine, the installed runner answers --help and `settings show` in a
# run directory of the test's own, systemd-analyze verifies the installed unit, and a
# purge leaves nothing of theirs behind but the user velkor, which Debian keeps.
# Needs root (it installs into the machine); exits 77 (skipped) without it.
# Arguments: SOURCE_DIR BUILD_DIR WORK_DIR
set -euo pipefail
source=$1 build=$2 work=$3

fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || { echo "SKIP: installing packages needs root"; exit 77; }
for package in velkor-grab velkor-grabber; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'installed'; then
    fail "$package is installed on this machine already; the test would replace it"
  fi
done

rm -rf "$work"
mkdir -p "$work/home"
"$source/scripts/package" --build-dir "$build" --output "$work/debs" >"$work/package.log" 2>&1 ||
  fail "scripts/package: $(tail -30 "$work/package.log")"
grab_deb=$(ls "$work"/debs/velkor-grab_*.deb)
window_deb=$(ls "$work"/debs/velkor-grabber_*.deb)

# The server's package pulls no Qt; the dependencies come from the binaries.
depends=$(dpkg-deb -f "$grab_deb" Depends)
echo "velkor-grab depends on: $depends"
! printf '%s' "$depends" | grep -qi 'qt' || fail "velkor-grab depends on Qt: $depends"
printf '%s' "$depends" | grep -q 'libcurl' || fail "velkor-grab's dependencies do not name libcurl: $depends"
dpkg-deb -f "$window_deb" Depends | grep -q 'libqt6widgets6' || fail "velkor-grabber does not depend on Qt Widgets"
! dpkg-deb -c "$grab_deb" | grep -q 'fake-platform' || fail "the fake platform is in velkor-grab"
# The installation never starts a service.
dpkg-deb -e "$grab_deb" "$work/control"
[ -f "$work/control/postinst" ] || fail "velkor-grab has no postinst (dh_installsystemd, dh_installsysusers)"
grep -q 'systemd-sysusers' "$work/control/postinst" || fail "the postinst makes no user: $(cat "$work/control/postinst")"
! grep -Eq 'deb-systemd-invoke .*(start|restart)' "$work/control/postinst" ||
  fail "the postinst starts a unit: $(cat "$work/control/postinst")"

# Installed, then purged, whatever happens in between.
installed=""
purge() {
  [ -n "$installed" ] || return 0
  apt-get -o DPkg::Lock::Timeout=600 purge -y -qq velkor-grabber velkor-grab >"$work/purge.log" 2>&1 ||
    echo "purge failed: $(tail -5 "$work/purge.log")" >&2
  installed=""
}
trap purge EXIT
installed=yes
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
  "$grab_deb" "$window_deb" >"$work/install.log" 2>&1 || fail "apt-get install: $(tail -20 "$work/install.log")"
dpkg -L velkor-grab velkor-grabber | sort -u >"$work/files"

[ -x /usr/bin/velkor-grab ] && [ -x /usr/bin/velkor-grabber ] || fail "the programs are not in /usr/bin"
getent passwd velkor >/dev/null || fail "the installation made no user velkor"
# Nothing is enabled for anybody: the user unit would start in every user's session.
[ -z "$(find /etc/systemd -name 'velkor-grab*' 2>/dev/null)" ] ||
  fail "the installation enabled units: $(find /etc/systemd -name 'velkor-grab*')"
/usr/bin/velkor-grab --help >"$work/help.out" 2>&1 || fail "velkor-grab --help: $(cat "$work/help.out")"
grep -q 'Usage: velkor-grab' "$work/help.out" || fail "velkor-grab --help says: $(head -3 "$work/help.out")"
mkdir -m 0700 "$work/run"
HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" VELKOR_HOME="$work/run" DBUS_SESSION_BUS_ADDRESS= \
  /usr/bin/velkor-grab settings show >"$work/show.out" 2>"$work/show.err" ||
  fail "velkor-grab settings show: $(cat "$work/show.err")"
grep -qx '用户名=' "$work/show.out" || fail "settings show: $(cat "$work/show.out")"

# The unit as installed, for one account; the user unit too.
unit_dir=$(dirname "$(grep '/velkor-grab@.service$' "$work/files")")
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
verify=$(systemd-analyze --man=no --recursive-errors=no verify "$unit_dir/velkor-grab@alice.service" 2>&1) ||
  fail "systemd-analyze verify: $verify"
[ -z "$verify" ] || fail "systemd-analyze verify: $verify"
grep -qx 'ExecStart=/usr/bin/velkor-grab' "$unit_dir/velkor-grab@.service" || fail "the unit does not start /usr/bin/velkor-grab"
user_unit=$(grep '/systemd/user/velkor-grab.service$' "$work/files") || fail "no user unit installed"
verify=$(XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" \
  systemd-analyze --man=no --recursive-errors=no --user verify "$user_unit" 2>&1) || fail "verify --user: $verify"
[ -z "$verify" ] || fail "systemd-analyze verify --user: $verify"

purge
trap - EXIT
left=""
while read -r path; do
  [ -e "$path" ] || continue
  # Directories that others share (/usr/bin, /usr/share/man/man1, ...) stay.
  [ -d "$path" ] && [ -n "$(ls -A "$path")" ] && continue
  [ -d "$path" ] && [ -z "$(ls -A "$path")" ] && ! dpkg -S "$path" >/dev/null 2>&1 && left+=" $path" && continue
  [ -d "$path" ] || left+=" $path"
done <"$work/files"
[ -z "$left" ] || fail "the purge left:$left"
for package in velkor-grab velkor-grabber; do
  ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'installed' || fail "$package is still installed"
done
[ ! -e /var/lib/velkor ] || fail "/var/lib/velkor was made without a service having run"
# Debian keeps a package's system user on purge: files it owned may still be around.
getent passwd velkor >/dev/null || fail "the purge removed the user velkor"

echo "velkor-grab and velkor-grabber built, installed, checked and purged"
