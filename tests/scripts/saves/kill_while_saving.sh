#!/bin/bash
# Kills the save code of the game (kill -9) at 50 random moments while it
# saves one pet over and over; after every kill the pet must load whole.
# $1: the vorn-script runner.
set -u
runner=$1
cd "$(dirname "$0")" || exit 2
work=work_kill_$$
mkdir -p "$work" || exit 2
saver=
trap '[ -n "$saver" ] && kill -9 "$saver" 2>/dev/null; rm -rf "$work"' EXIT
trap 'exit 1' TERM INT
saves=../tests/scripts/saves/$work   # from the data folder

lost=0
for try in $(seq 1 50); do
    "$runner" saver.lua loop "$saves" >/dev/null 2>&1 &
    saver=$!
    # Into the loop first: a kill before the first save would test nothing.
    for _ in $(seq 1 200); do [ -e "$work/pet_Miso.sav" ] && break; sleep 0.005; done
    sleep "0.0$((RANDOM % 30 + 5))"
    kill -9 "$saver" 2>/dev/null
    wait "$saver" 2>/dev/null
    if ! out=$("$runner" saver.lua check "$saves" 2>&1); then
        echo "try $try: $out"
        ls -l "$work"
        lost=$((lost + 1))
        rm -f "$work"/pet_Miso.sav*   # the next try starts a new pet
    fi
done
echo "Miso lost in $lost of 50 kills"
[ "$lost" -eq 0 ]
