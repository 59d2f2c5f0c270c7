#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows packages of this build (scripts/package-windows): the installer runs
# silently under Wine in a prefix of the test's own, puts both programs, the alert sound
# and its uninstaller into Program Files\Velkor, a Start-menu entry for the window and an
# entry in Add/Remove Programs; the uninstaller takes all of them away again. The
# portable zip holds exactly the one folder with both programs and WAV/ring.wav.
# Usage: installer_test.sh SOURCE_DIR BUILD_DIR VERSION WORK
set -euo pipefail
source_dir=$1 build=$2 version=$3 work=$4
# shellcheck source=../support/script_support.sh
source "$source_dir/tests/support/script_support.sh"

wine_run="$source_dir/scripts/wine-run"
prefix="$work/prefix"
export LC_ALL=C.UTF-8

"$source_dir/scripts/package-windows" "$build" "$version" "$work/out" >"$work/package.out" 2>&1 ||
  fail "package-windows: $(cat "$work/package.out")"
setup="$work/out/velkor-grabber-setup-$version.exe"
portable="$work/out/velkor-grabber-$version-portable.zip"
[ -f "$setup" ] || fail "no installer $setup: $(ls "$work/out")"
[ -f "$portable" ] || fail "no portable zip $portable: $(ls "$work/out")"

# The portable zip: its names, each once, and the programs as the build made them
# (less their debugging information: the same size as the installed copies below).
folder="velkor-grabber-$version"
expected_entries=$(printf '%s\n' "$folder/" "$folder/WAV/" "$folder/WAV/ring.wav" "$folder/velkor-grab.exe" \
  "$folder/velkor-grabber.exe" | sort)
entries=$(unzip -Z1 "$portable" | sort)
[ "$entries" = "$expected_entries" ] || fail "the portable zip holds other files: $entries"
mkdir "$work/unzipped"
unzip -q "$portable" -d "$work/unzipped"
cmp "$work/unzipped/$folder/WAV/ring.wav" "$(sed -n 's/^VELKOR_ASSETS_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")/WAV/ring.wav" ||
  fail "the zip's ring.wav is not the build's"

# Every Wine process of the prefix has ended (and the registry is on disk).
wine_idle() { timeout 120 "$wine_run" "$prefix" --wineserver -w || fail "Wine's processes did not end"; }
registry_has() { grep -qF -- "$1" "$prefix/system.reg"; }

cp "$setup" "$work/setup.exe"
"$wine_run" "$prefix" "Z:${work//\//\\}\\setup.exe" /S >"$work/setup.out" 2>&1 ||
  fail "the installer failed: $(cat "$work/setup.out")"
wine_idle

installed="$prefix/drive_c/Program Files/Velkor"
start_menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
shortcut="$start_menu/Velkor维柯网抢任务系统.lnk"
uninstall_key='[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velkor]'
for name in velkor-grabber.exe velkor-grab.exe WAV/ring.wav; do
  [ -f "$installed/$name" ] || fail "the installer did not install $name: $(ls -R "$prefix/drive_c/Program Files")"
  cmp "$installed/$name" "$work/unzipped/$folder/$name" || fail "the installed $name is not the packaged one"
done
[ -f "$installed/uninstall.exe" ] || fail "no uninstaller in $installed: $(ls "$installed")"
[ -f "$shortcut" ] || fail "no Start-menu entry: $(ls -R "$start_menu")"
# The entry points at the window's program (a .lnk holds its target's path in UTF-16).
strings -e l "$shortcut" | grep -qF 'C:\Program Files\Velkor\velkor-grabber.exe' ||
  fail "the Start-menu entry does not start velkor-grabber.exe"
registry_has "$uninstall_key" || fail "no entry in Add/Remove Programs"
# Wine writes the values of a key after its line: a backslash doubled, other characters
# than ASCII as \x and their UTF-16 code.
key_values=$(KEY=$uninstall_key awk 'index($0, ENVIRON["KEY"]) == 1 { on = 1; next } /^\[/ { on = 0 } on' "$prefix/system.reg")
for value in '"DisplayName"="Velkor\x7ef4\x67ef\x7f51\x62a2\x4efb\x52a1\x7cfb\x7edf"' \
  "\"DisplayVersion\"=\"$version\"" \
  '"UninstallString"="\"C:\\Program Files\\Velkor\\uninstall.exe\""' \
  '"QuietUninstallString"="\"C:\\Program Files\\Velkor\\uninstall.exe\" /S"'; do
  grep -qF -- "$value" <<<"$key_values" || fail "the Add/Remove Programs entry lacks $value: $key_values"
done

# The silent uninstaller copies itself away and runs from there; waiting for the prefix
# waits for that copy too.
"$wine_run" "$prefix" 'C:\Program Files\Velkor\uninstall.exe' /S >"$work/uninstall.out" 2>&1 ||
  fail "the uninstaller failed: $(cat "$work/uninstall.out")"
wine_idle
[ ! -e "$installed" ] || fail "the uninstaller left $(find "$installed")"
[ ! -e "$shortcut" ] || fail "the uninstaller left the Start-menu entry"
! registry_has "$uninstall_key" || fail "the uninstaller left the entry in Add/Remove Programs"
echo "PASS: the installer installed both programs, the sound, the Start-menu entry and the uninstaller; the uninstaller removed them; the zip holds the programs' folder"
