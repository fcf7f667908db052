#!/usr/bin/env bash
# Makes two installers from the cross build's installed folder, the windowed probe program standing
# in for the Qt program beside the real site folder, and checks them under Wine as the user:
# - a silent install that cannot replace a file fails instead of skipping it;
# - a silent install puts the files into the per-user programs folder, with the Start-menu
#   shortcut and the uninstall entry, and starts at logon only when asked;
# - an upgrade over a used installation keeps velmoran.json, the journal and an edited dictionary
#   byte for byte, adds a missing dictionary, and replaces the program and the pages;
# - the start-at-logon choice stays at an upgrade unless /STARTATLOGON names another;
# - uninstalling removes the program, its shortcut and entries, and keeps the table's files;
#   /REMOVEDATA removes those too;
# - while the program runs (its lock file held open), installer and uninstaller stop at once with
#   exit code 3 and change nothing;
# - an upgrade removes the files the older version installed that it does not ship;
# - a folder outside the user's profile is refused with exit code 4;
# - a signing command signs the program, the uninstaller and the installer.
# Usage: check_windows_installer.sh CMAKE MAKENSIS MAKE_INSTALLER BUILD_DIR PROBE LOCK_HOLDER
#        WORK_DIR RUNNER...
# where RUNNER is CTest's emulator: env NAME=VALUE... WINE
set -u
cmake=$1 makensis=$2 make_installer=$3 build=$4 probe=$5 holder=$6 work=$7
shift 7
[ "$1" = env ] && shift
while [[ $1 == *=* ]]; do export "${1?}"; shift; done
wine=$1
# Wine would otherwise write menu entries for the shortcut into the host's home folder.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d"

failed=0
fail() { echo "FAIL: $*"; failed=1; }
# same FILE EXPECTED: the two files hold the same bytes.
same() { [ -f "$1" ] && cmp -s "$1" "$2"; }

about_url=https://example.org/roulette-remote
# make_installer STAGING VERSION OUTPUT [OPTIONS...]
make_installer() {
    "$cmake" -DMAKENSIS="$makensis" -DSTAGING_DIR="$1" -DVERSION="$2" -DOUTPUT="$3" \
        -DABOUT_URL="$about_url" "${@:4}" -P "$make_installer" >/dev/null ||
        { echo "making $3 failed"; exit 1; }
}

rm -rf "$work"
mkdir -p "$work"
"$cmake" --install "$build" --prefix "$work/stage-1" >/dev/null || exit 1
cp "$probe" "$work/stage-1/roulette-remote.exe"
# A file of the first version that the later one no longer ships, in a folder of its own.
mkdir -p "$work/stage-1/imageformats"
printf 'old plug-in' > "$work/stage-1/imageformats/qold.dll"
# A later version: another program, a changed page, a changed shipped dictionary.
cp -r "$work/stage-1" "$work/stage-2"
rm -r "$work/stage-2/imageformats"
printf 'version 2' >> "$work/stage-2/roulette-remote.exe"
printf '<!-- version 2 -->\n' >> "$work/stage-2/_internal/roulette/user.html"
printf '\n' >> "$work/stage-2/_internal/roulette/languages/persian.json"
make_installer "$work/stage-1" 1.0.0 "$work/setup-1.exe"
# The later one signed by a signing command that notes what it was given.
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s"\n' "$work/signed.txt" > "$work/sign.sh"
make_installer "$work/stage-2" 1.0.1 "$work/setup-2.exe" -DSIGN_COMMAND="sh $work/sign.sh --as casino"
signed=$(cat "$work/signed.txt" 2>/dev/null)
grep -qxF -- "--as casino $work/stage-2/roulette-remote.exe" <<< "$signed" ||
    fail "the signing command did not sign the program"
grep -qxF -- "--as casino $work/setup-2.exe" <<< "$signed" ||
    fail "the signing command did not sign the installer"
[ "$(grep -vcF -e roulette-remote.exe -e setup-2.exe <<< "$signed")" = 1 ] ||
    fail "the signing command did not sign the uninstaller once: $signed"

# The user's folders in the prefix (it has one user besides Public).
"$wine" cmd /c exit >/dev/null 2>&1  # makes the prefix when there is none yet
profiles=("$WINEPREFIX"/drive_c/users/*)
profile=""
for candidate in "${profiles[@]}"; do
    [ "$(basename "$candidate")" != Public ] && profile=$candidate
done
user=$(basename "$profile")
instdir="$profile/AppData/Local/Programs/Roulette Remote"
site="$instdir/_internal/roulette"
shortcut="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Roulette Remote.lnk"
win_instdir="C:\\users\\$user\\AppData\\Local\\Programs\\Roulette Remote"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Roulette Remote'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

# The registry is read through Wine's reg (the prefix's server may be a persistent one, which
# writes user.reg only when it ends). reg_value KEY NAME prints the value's data.
reg_value() {
    "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^    $2    REG_[A-Z_]*    //p"
}
run_entry() { reg_value "$run_key" 'Roulette Remote'; }

# run_setup EXPECTED_STATUS INSTALLER ARGUMENTS...
run_setup() {
    local expected=$1
    shift
    "$wine" "$@" >/dev/null 2>&1
    local status=$?
    [ "$status" -eq "$expected" ] || fail "$* ended with status $status, not $expected"
}

# The uninstaller copies itself out of the folder it removes and runs the copy with _?=<folder>;
# the test does the same, so that it waits for the uninstall to end. NSIS reads _?= only
# unquoted, so the command line goes through cmd: Wine would quote an argument with a space.
# run_uninstaller_expecting STATUS [ARGUMENTS...]
run_uninstaller_expecting() {
    local expected=$1
    shift
    local temp="$profile/AppData/Local/Temp" win_temp="C:\\users\\$user\\AppData\\Local\\Temp"
    mkdir -p "$temp"
    cp "$instdir/uninstall.exe" "$temp/roulette-remote-uninstall.exe" ||
        { fail "no uninstall.exe to run"; return; }
    run_setup "$expected" cmd /c "$win_temp\\roulette-remote-uninstall.exe /S $* _?=$win_instdir"
}
run_uninstaller() { run_uninstaller_expecting 0 "$@"; }

# hold_lock [WINDOWS_LOCK_FILE] / release_lock: a program holds the lock file (the site
# directory's unless named) open as the running program does.
holder_ready="$profile/AppData/Local/Temp/rr-lock-holder-ready"
hold_lock() {
    rm -f "$holder_ready"
    # A new prefix has no Temp folder until a program there asks for one.
    mkdir -p "$(dirname "$holder_ready")"
    "$wine" "$holder" "${1:-$win_instdir\\_internal\\roulette\\roulette-remote.lock}" \
        "C:\\users\\$user\\AppData\\Local\\Temp\\rr-lock-holder-ready" >/dev/null \
        2>"$work/lock-holder.err" &
    holder_pid=$!
    # A first start of a program in the prefix may take long on a busy machine.
    for _ in $(seq 900); do
        [ -e "$holder_ready" ] && return
        kill -0 "$holder_pid" 2>/dev/null || break
        sleep 0.1
    done
    fail "the lock holder did not hold the lock: $(cat "$work/lock-holder.err")"
}
release_lock() {
    rm -f "$holder_ready"
    wait "$holder_pid"
}

# No installation from an earlier run.
rm -rf "$instdir" "$shortcut"
"$wine" reg delete "$uninstall_key" /f >/dev/null 2>&1
"$wine" reg delete "$run_key" /v 'Roulette Remote' /f >/dev/null 2>&1

# A switch the installer does not know the value of stops it before it installs anything.
run_setup 2 "$work/setup-1.exe" /S /STARTATLOGON=yes
[ -e "$instdir" ] && fail "/STARTATLOGON=yes installed anyway"

# A folder outside the user's profile, one at the top of C: or one that only climbs out of it, is
# refused before anything is installed.
for folder in 'C:\RouletteRemote' "C:\\users\\$user\\..\\RouletteRemote"; do
    run_setup 4 "$work/setup-1.exe" /S "/D=$folder"
done
[ -e "$WINEPREFIX/drive_c/RouletteRemote" ] && fail "a folder outside the profile was installed to"
[ -e "$instdir" ] && fail "a refused folder installed into the default one"

# A file the installer cannot replace (a running program's, here a folder in its place) fails a
# silent install, which then registers nothing, instead of skipping the file.
mkdir -p "$instdir/roulette-remote.exe"
run_setup 2 "$work/setup-1.exe" /S
"$wine" reg query "$uninstall_key" >/dev/null 2>&1 &&
    fail "an install that could not replace the program registered it"
rm -rf "$instdir"

# First install.
run_setup 0 "$work/setup-1.exe" /S
differences=$(diff -rq -x uninstall.exe -x installed-files.txt "$work/stage-1" "$instdir" 2>&1) ||
    fail "the installed folder differs from the installed build: $(head -3 <<< "$differences")"
[ -f "$instdir/uninstall.exe" ] || fail "no uninstall.exe"
links=$(tr -d '\000' < "$shortcut" 2>/dev/null)
grep -qF "$win_instdir\\roulette-remote.exe" <<< "$links" ||
    fail "no Start-menu shortcut to the program"
grep -qF "$win_instdir\\_internal\\roulette\\chip.ico" <<< "$links" ||
    fail "the shortcut does not show chip.ico"
entry=$("$wine" reg query "$uninstall_key" 2>/dev/null | tr -d '\r')
while IFS='|' read -r name type data; do
    grep -qxF "    $name    $type    $data" <<< "$entry" ||
        fail "uninstall entry: $name is not $type $data"
done <<EOF
DisplayName|REG_SZ|Roulette Remote
DisplayVersion|REG_SZ|1.0.0
Publisher|REG_SZ|Roulette Remote
URLInfoAbout|REG_SZ|$about_url
DisplayIcon|REG_SZ|$win_instdir\\roulette-remote.exe
InstallLocation|REG_SZ|$win_instdir
UninstallString|REG_SZ|"$win_instdir\\uninstall.exe"
QuietUninstallString|REG_SZ|"$win_instdir\\uninstall.exe" /S
NoModify|REG_DWORD|0x1
NoRepair|REG_DWORD|0x1
EOF
grep -qE '^    EstimatedSize    REG_DWORD    0x[0-9a-f]*[1-9a-f]' <<< "$entry" ||
    fail "uninstall entry: no EstimatedSize"
[ -z "$(run_entry)" ] || fail "starts at logon though not asked to"

# The table at work: its state, a day of journal, a dictionary edited and one deleted, and the
# files the program writes at every start.
mkdir -p "$work/table" "$site/journal"
printf '{\n  "UserName": "Table 7"\n}\n' > "$work/table/velmoran.json"
printf '{"seq":1}\n' > "$work/table/2026-12-15.jsonl"
printf '{\n  "title": "edited by a translator"\n}\n' > "$work/table/persian.json"
cp "$work/table/velmoran.json" "$site/"
cp "$work/table/2026-12-15.jsonl" "$site/journal/"
cp "$work/table/persian.json" "$site/languages/"
rm "$site/languages/arabic.json"
: > "$site/launcher.html"
: > "$site/roulette-remote.lock"

# table_kept WHEN: the table's files are there, byte for byte.
table_kept() {
    same "$site/velmoran.json" "$work/table/velmoran.json" || fail "$1: velmoran.json changed"
    same "$site/journal/2026-12-15.jsonl" "$work/table/2026-12-15.jsonl" ||
        fail "$1: the journal changed"
    same "$site/languages/persian.json" "$work/table/persian.json" ||
        fail "$1: the edited dictionary persian.json changed"
}

# While the program runs, the upgrade and the uninstaller stop at once and change nothing; a lock
# file left behind by a program that ended (the one made above) stops neither.
hold_lock
run_setup 3 "$work/setup-2.exe" /S /STARTATLOGON=1
same "$instdir/roulette-remote.exe" "$work/stage-1/roulette-remote.exe" ||
    fail "an upgrade while the program ran changed the program"
[ "$(reg_value "$uninstall_key" DisplayVersion)" = 1.0.0 ] ||
    fail "an upgrade while the program ran changed the Apps entry"
run_uninstaller_expecting 3
[ -e "$instdir/roulette-remote.exe" ] || fail "an uninstall while the program ran removed it"
"$wine" reg query "$uninstall_key" >/dev/null 2>&1 ||
    fail "an uninstall while the program ran removed the Apps entry"
release_lock
# So too while it runs with the table's files in a folder of their own (ROULETTE_REMOTE_TABLE_DIR).
mkdir -p "$profile/table-files"
hold_lock "C:\\users\\$user\\table-files\\roulette-remote.lock"
ROULETTE_REMOTE_TABLE_DIR="C:\\users\\$user\\table-files" run_setup 3 "$work/setup-2.exe" /S
release_lock
rm -rf "$profile/table-files"
table_kept "install and uninstall while the program ran"

# Upgrade, asking to start at logon.
run_setup 0 "$work/setup-2.exe" /S /STARTATLOGON=1
table_kept "upgrade"
[ -e "$instdir/imageformats" ] &&
    fail "upgrade left the older version's imageformats/qold.dll that the new one does not ship"
same "$site/languages/arabic.json" "$work/stage-2/_internal/roulette/languages/arabic.json" ||
    fail "upgrade did not add the missing dictionary arabic.json"
same "$instdir/roulette-remote.exe" "$work/stage-2/roulette-remote.exe" ||
    fail "upgrade did not replace the program"
same "$site/user.html" "$work/stage-2/_internal/roulette/user.html" ||
    fail "upgrade did not replace the page user.html"
[ "$(reg_value "$uninstall_key" DisplayVersion)" = 1.0.1 ] ||
    fail "upgrade did not change DisplayVersion to 1.0.1"
[ "$(run_entry)" = "\"$win_instdir\\roulette-remote.exe\"" ] ||
    fail "/STARTATLOGON=1: Run entry is '$(run_entry)'"

# The choice stays at an upgrade that does not name one; /STARTATLOGON=0 takes it back.
run_setup 0 "$work/setup-2.exe" /S
[ -n "$(run_entry)" ] || fail "an upgrade without /STARTATLOGON stopped starting at logon"
run_setup 0 "$work/setup-2.exe" /S /STARTATLOGON=0
[ -z "$(run_entry)" ] || fail "/STARTATLOGON=0 left the Run entry"
table_kept "reinstall"

# Uninstall: the program goes, the table's files stay.
"$wine" reg add "$run_key" /v 'Roulette Remote' /d x /f >/dev/null 2>&1
run_uninstaller
while read -r file; do
    [ -e "$instdir/$file" ] && fail "uninstall left $file"
done < <(cd "$work/stage-2" && find . -type f ! -path './_internal/roulette/languages/*')
for file in uninstall.exe installed-files.txt _internal/roulette/launcher.html \
    _internal/roulette/roulette-remote.lock _internal/roulette/js; do
    [ -e "$instdir/$file" ] && fail "uninstall left $file"
done
table_kept "uninstall"
same "$site/languages/french.json" "$work/stage-2/_internal/roulette/languages/french.json" ||
    fail "uninstall removed the dictionary french.json"
[ -e "$shortcut" ] && fail "uninstall left the Start-menu shortcut"
"$wine" reg query "$uninstall_key" >/dev/null 2>&1 && fail "uninstall left the uninstall entry"
[ -z "$(run_entry)" ] || fail "uninstall left the Run entry"

# Installing again over the kept files, then uninstalling with /REMOVEDATA: nothing is left.
run_setup 0 "$work/setup-2.exe" /S
table_kept "install over kept files"
run_uninstaller /REMOVEDATA
[ -e "$instdir" ] && fail "/REMOVEDATA left $(cd "$instdir" && find . | head -3 | tr '\n' ' ')"

[ "$failed" -eq 0 ] &&
    echo "installer: install, upgrade, start at logon, uninstall and /REMOVEDATA as expected"
exit "$failed"
