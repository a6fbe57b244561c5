#!/bin/bash
# A save on a full disk: the pet saved before stays whole, and the player is
# told once, in words.  The save folder is a small tmpfs mounted here, which
# needs root; elsewhere the test is skipped (exit 77).
# $1: the vorn-script runner.
set -u
runner=$1
cd "$(dirname "$0")" || exit 2
work=work_full_$$
mkdir -p "$work" || exit 2
if ! mount -t tmpfs -o size=64k tmpfs "$work" 2>/dev/null; then
    rmdir "$work"
    echo "skipped: a tmpfs cannot be mounted here (the test needs root)"
    exit 77
fi
trap 'umount "$work"; rmdir "$work"' EXIT
trap 'exit 1' TERM INT   # a timeout must not leave the mount behind
saves=../tests/scripts/saves/$work   # from the data folder

"$runner" saver.lua make "$saves" || exit 1
dd if=/dev/zero of="$work/filler" bs=4k 2>/dev/null   # up to the last page
told=$("$runner" saver.lua grow "$saves" 2>&1 >/dev/null)
echo "$told"
rm -f "$work/filler"
"$runner" saver.lua check "$saves" || { ls -l "$work"; exit 1; }
count=$(grep -c "Miso could not be saved: the disk is full\." <<<"$told")
[ "$count" -eq 1 ] || { echo "told $count times, not once"; exit 1; }
