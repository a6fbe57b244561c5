#!/bin/sh
# Builds the Debian package once for the tests that need it and unpacks it
# beside itself, as `dpkg-deb -x` would for a look inside.
# Usage: make_package.sh CPACK CPACK_CONFIG OUT_FOLDER
set -eu
cpack=$1 config=$2 out=$3
rm -rf "$out" && mkdir -p "$out"
"$cpack" -G DEB --config "$config" -B "$out" > "$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
set -- "$out"/vorn_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || { echo "no package made in $out"; exit 1; }
dpkg-deb -x "$1" "$out/root"
echo "made and unpacked $1"
