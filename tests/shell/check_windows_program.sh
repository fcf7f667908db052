#!/bin/sh
# Checks a cross-built windowed program: its PE header names the GUI subsystem (no console
# opens beside it), its resources hold the program's icon, version information and manifest,
# and its start-up failure still reaches a standard output that the caller captured.
# Usage: check_windows_program.sh OBJDUMP PROGRAM ICON MANIFEST RUNNER...
set -u
objdump=$1 program=$2 icon=$3 manifest=$4
shift 4
failed=0
fail() { echo "FAIL: $*"; failed=1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$objdump" -p "$program" | grep -Eq 'Subsystem[[:space:]]+00000002' ||
    fail "not a GUI-subsystem program"

# The icon group comes back as an .ico file, padded to the resource alignment.
wrestool -x --type=14 --name=1 "$program" > "$work/icon.ico"
head -c "$(wc -c < "$icon")" "$work/icon.ico" | cmp -s - "$icon" || fail "icon differs from $icon"

wrestool -x --raw --type=24 --name=1 "$program" | cmp -s - "$manifest" ||
    fail "manifest resource differs from $manifest"
grep -q 'PerMonitorV2' "$manifest" && grep -q '<activeCodePage[^>]*>UTF-8<' "$manifest" &&
    grep -q '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a' "$manifest" &&
    grep -q '<longPathAware[^>]*>true<' "$manifest" ||
    fail "manifest lacks per-monitor-v2 DPI, the UTF-8 code page, Windows 10/11 or long paths"

wrestool -x --raw --type=16 --name=1 "$program" | tr -d '\000' > "$work/version"
grep -q 'ProductName' "$work/version" && grep -q 'Roulette Remote' "$work/version" ||
    fail "no version information"

"$@" "$program" > "$work/stdout" 2>/dev/null
status=$?
[ "$status" -eq 1 ] || fail "start-up failure ended with status $status, not 1"
printf 'این فایل\342\200\214ها پیدا نشدند:\nuser.html\n' | cmp -s - "$work/stdout" ||
    fail "start-up failure message not on the captured standard output: $(cat "$work/stdout")"

[ "$failed" -eq 0 ] && echo "windowed program, icon, version, manifest and start-up output: ok"
exit "$failed"
