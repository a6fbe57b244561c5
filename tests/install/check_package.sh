#!/bin/sh
# What a player's system sees of the package: lintian finds no error, its
# dependencies are the libraries the game links (shlibdeps ran), the
# desktop entry and the AppStream metadata validate, and every icon in the
# theme is as large as the folder it is in says.
# Usage: check_package.sh PACKAGE_FOLDER (made by make_package.sh)
set -u
out=$1
deb=$(ls "$out"/vorn_*.deb) || exit 1
root=$out/root
fail() { echo "PACKAGE CHECK FAILED: $*"; exit 1; }

lintian --tag-display-limit 0 "$deb" > "$out/lintian.txt" 2>&1
cat "$out/lintian.txt"
if grep -E '^E: ' "$out/lintian.txt"; then fail "lintian reports errors"; fi

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libsdl2-2.0-0 liblua5.1-0 libfreetype6 libavcodec libc6; do
    echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib"
done

desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "the desktop entry does not validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml || fail "the metadata does not validate"
icon=$(sed -n 's/^Icon=//p' "$root"/usr/share/applications/*.desktop)
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon.svg"
python3 - "$root/usr/share/icons/hicolor" "$icon" <<'PY' || fail "the icons are wrong"
import os, struct, sys
theme, name = sys.argv[1:]
sizes = [16, 24, 32, 48, 64, 128, 256]
for size in sizes:
    path = os.path.join(theme, "%dx%d" % (size, size), "apps", name + ".png")
    with open(path, "rb") as f:
        head = f.read(26)
    w, h = struct.unpack(">II", head[16:24])
    if head[:8] != b"\x89PNG\r\n\x1a\n" or (w, h) != (size, size) or head[25] != 6:
        sys.exit("%s: %dx%d, colour type %d" % (path, w, h, head[25]))
print("icons: %s" % ", ".join(map(str, sizes)))
PY
echo "Package checks passed"
