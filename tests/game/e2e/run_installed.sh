#!/bin/sh
# The game as a player installs it: PREFIX holds bin/vorn and share/vorn
# (a `cmake --install` prefix, or a package unpacked with dpkg-deb -x).
# Checks that --version and --help answer on standard output without a
# window, that the game started from an empty folder of its own reaches the
# house with a new kitten and exits cleanly, and that nothing under PREFIX
# was written, removed or touched.
# Usage: run_installed.sh PREFIX OUT_FOLDER
set -u
prefix=$1 out=$2
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "INSTALLED E2E FAILED: $*"; exit 1; }
rm -rf "$out" && mkdir -p "$out/home" "$out/cwd"
vorn="$prefix/bin/vorn"
[ -x "$vorn" ] || fail "no $vorn"

"$vorn" --version > "$out/version.txt" 2> "$out/version.err" || fail "--version exited with $?"
grep -qx 'Vorn [0-9]*\.[0-9]* build [0-9]* (.*)' "$out/version.txt" || fail "--version printed: $(cat "$out/version.txt")"
"$vorn" --help > "$out/help.txt" || fail "--help exited with $?"
grep -q -- '--version' "$out/help.txt" || fail "--help does not name --version"
[ ! -s "$out/version.err" ] || fail "--version wrote to standard error"

listing() { (cd "$prefix" && find . -printf '%p %s %T@ %m\n' | sort); }
listing > "$out/before.txt"
cd "$out/cwd" || exit 1
XDG_DATA_HOME="$out/home" XDG_CONFIG_HOME="$out/home" VORN_DRIVER="$here/installed.lua" \
    timeout 120 "$vorn" --an-argument-it-ignores > "$out/log.txt" 2>&1
status=$?
cat "$out/log.txt"
[ "$status" -eq 0 ] || fail "the game exited with $status"
grep -q '^E2E house Tig$' "$out/log.txt" || fail "the game never reached the house with the new kitten"
if grep -E '\[string |Error|error|E2E FAIL' "$out/log.txt"; then fail "an error was printed"; fi
[ -z "$(ls -A "$out/cwd")" ] || fail "the game wrote into its current folder: $(ls -A "$out/cwd")"
listing > "$out/after.txt"
diff "$out/before.txt" "$out/after.txt" || fail "the game changed files under $prefix"
ls "$out/home"/*/Vorn/pet_Tig.sav > /dev/null || fail "the pet was not saved in the player's folder"
echo "Installed E2E passed"
