#!/bin/sh
# The window that scales (window.lua): a wide window and full screen hit at
# the right places, and the size the player left is where the game opens
# again, kept in the player's folder while the shipped Vorn.ini stays as it
# was.  Usage: run_window.sh VORN DATA_FOLDER OUT_FOLDER
set -u
vorn=$1 data=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out" && mkdir -p "$out/home"
fail() { echo "WINDOW E2E FAILED: $*"; exit 1; }
shipped=$(cksum < "$data/Vorn.ini")

run() {   # phase
    { printf 'E2E_OUT = "%s"\nE2E_PHASE = "%s"\n' "$out" "$1"; cat "$here/window.lua"; } > "$out/$1.lua"
    (cd "$data" && XDG_DATA_HOME="$out/home" XDG_CONFIG_HOME="$out/home" VORN_DRIVER="$out/$1.lua" \
        timeout 120 "$vorn" > "$out/$1.txt" 2>&1)
    status=$?
    cat "$out/$1.txt"
    [ "$status" -eq 0 ] || fail "the $1 run exited with $status"
    if grep -E '\[string |Error|error|E2E FAIL' "$out/$1.txt"; then fail "the $1 run printed an error or a failed check"; fi
    grep -q '^E2E quitting' "$out/$1.txt" || fail "the $1 run did not reach its end"
}

run first
[ "$(grep -c '^E2E ok' "$out/first.txt")" -eq 8 ] || fail "checks of the first run are missing"
[ -s "$out/MainMenuWide.tga" ] || fail "no picture of the wide main menu"
mine="$out/home/Marloft/Vorn/Vorn.ini"
cat "$mine" || fail "the player's settings were not kept"
grep -q '^Size=1000, 400' "$mine" || fail "the window's size was not kept"
grep -q '^FullScreen=0' "$mine" || fail "leaving full screen was not kept"
[ "$(cksum < "$data/Vorn.ini")" = "$shipped" ] || fail "the shipped Vorn.ini was written"
run again
grep -q '^E2E opened at 1000x400' "$out/again.txt" || fail "the window did not open at the size it was left"
echo "Window E2E passed"
