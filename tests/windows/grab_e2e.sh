#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# velkor-grab.exe under Wine and the Linux velkor-grab, each against a fake platform of its
# own on 127.0.0.1 whose clock page shows a fixed time: the settings commands given the
# same Chinese command line write the same Configuration.dll, both runs win the same
# tasks, and the files they leave (Configuration.dll, LOG/20100621.XML) are byte for byte
# the same. The Windows program runs from a folder with Chinese characters in its name,
# which is its run directory (beside the program).
# Usage: grab_e2e.sh WINE_RUN WINE_PREFIX VELKOR_GRAB_EXE LINUX_VELKOR_GRAB FAKE_PLATFORM SOURCE_DIR WORK
set -euo pipefail
wine_run=$1 wine_prefix=$2 grab_exe=$3 grab_linux=$4 fake_platform=$5 source_dir=$6 work=$7
# shellcheck source=../support/script_support.sh
source "$source_dir/tests/support/script_support.sh"

# Neither program may set the real clock to the platform's (2010): without the right to,
# both keep the platform's time as an offset. wine-run drops the right for Wine.
nosettime=()
if [ "$(id -u)" = 0 ]; then nosettime=(setpriv --bounding-set -sys_time --); fi
# Wine turns the command line and the paths from UTF-8 into the UTF-16 Windows programs get.
export LC_ALL=C.UTF-8
unset VELKOR_HOME

clock="2010-6-21 9:05:00"
account="张三" password="demo123" taker="买家"
settings=(店铺=淘宝互动区 担保金大于=0 担保金小于=1000 要抢任务数=2 收货区0=真 收货区1=假 次数=1
          马上带字好评=真 过滤内容=黑名单甲)

linux_dir="$work/linux"
windows_dir="$work/维柯 运行目录"
mkdir -p "$linux_dir" "$windows_dir"
cp "$grab_exe" "$windows_dir/velkor-grab.exe"
windows_exe="Z:${windows_dir//\//\\}\\velkor-grab.exe"

linux_grab() { VELKOR_HOME="$linux_dir" "${nosettime[@]}" "$grab_linux" "$@"; }
windows_grab() { "$wine_run" "$wine_prefix" "$windows_exe" "$@"; }

# The password line's value: the Linux program keeps the password in the file (no secret
# store here), the Windows program in the Credential Manager, leaving it empty there.
without_password() { LC_ALL=C sed $'s/^\xC3\xDC\xC2\xEB=.*\r$/\xC3\xDC\xC2\xEB=\r/' "$1"; }

for side in linux windows; do
  printf '%s\n' "$password" | "${side}_grab" settings password --stdin "用户名=$account" "小号=$taker" \
    >"$work/$side.password.out" 2>&1 || fail "$side: settings password: $(cat "$work/$side.password.out")"
  "${side}_grab" settings set "${settings[@]}" >"$work/$side.set.out" 2>&1 ||
    fail "$side: settings set: $(cat "$work/$side.set.out")"
done
grep -q $'^\xC3\xDC\xC2\xEB=demo123\r$' "$linux_dir/Configuration.dll" || fail "the Linux program kept no password in the file"
cmp <(without_password "$linux_dir/Configuration.dll") "$windows_dir/Configuration.dll" ||
  fail "the settings commands wrote different files"
# The Chinese values arrived as typed, in GBK.
grep -q $'^\xD3\xC3\xBB\xA7\xC3\xFB=\xD5\xC5\xC8\xFD\r$' "$windows_dir/Configuration.dll" ||
  fail "用户名=张三 did not arrive as typed: $(LC_ALL=C grep -a '=' "$windows_dir/Configuration.dll" | head -n 1 | od -c | head -n 3)"
cp "$linux_dir/Configuration.dll" "$work/linux.before"
cp "$windows_dir/Configuration.dll" "$work/windows.before"

# One run each against a fresh platform with two tasks any accept wins; the target is two.
for side in linux windows; do
  # The run's bound is the test's time-out.
  start_platform "$side.platform" "$fake_platform" --open-tasks 2 --clock "$clock" \
    --account "$account" --password "$password" --taker "$taker"
  platform_pid=${pids[-1]}
  status=0
  VELKOR_PLATFORM_URL=$platform_url "${side}_grab" --pacing smart \
    >"$work/$side.run.out" 2>"$work/$side.run.err" || status=$?
  kill "$platform_pid"
  wait "$platform_pid" || true
  [ "$status" = 0 ] || fail "$side: the run exited $status: $(tail -n 20 "$work/$side.run.err" "$work/$side.run.out")"
  grep -q '^won: 1 2$' "$work/$side.platform.out" ||
    fail "$side: the platform saw other wins: $(cat "$work/$side.platform.out")"
done

for file in Configuration.dll LOG/20100621.XML; do
  [ -f "$linux_dir/$file" ] || fail "the Linux run left no $file"
  [ -f "$windows_dir/$file" ] || fail "the Windows run left no $file: $(ls -R "$windows_dir")"
done
cmp <(without_password "$linux_dir/Configuration.dll") "$windows_dir/Configuration.dll" ||
  fail "the runs left different settings files"
cmp "$linux_dir/LOG/20100621.XML" "$windows_dir/LOG/20100621.XML" || fail "the runs left different day files"
# Both publishers are in it, in GBK.
for publisher in 商家1 商家2; do
  grep -q "<name>$(printf '%s' "$publisher" | iconv -f UTF-8 -t GBK)</name>" "$windows_dir/LOG/20100621.XML" ||
    fail "$publisher is missing from the day file"
done
echo "PASS: the same settings file and day file from both programs"
