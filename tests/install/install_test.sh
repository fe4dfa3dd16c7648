#!/usr/bin/env bash
# cmake --install into a temporary DESTDIR, the tree then moved elsewhere (away from the build
# folder, whose source tree an installed program never reads): the files are where a Linux
# desktop looks for them, the validators pass, and the installed programs run from there.
#
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
. "$(dirname "$0")/common.sh"

DESTDIR=$work/stage cmake --install "$build" --prefix /usr >/dev/null
mv "$work/stage/usr" "$work/moved"
root=$work/moved
share=$root/share/tervion

for f in bin/tervion bin/tervion-cli share/applications/tervion.desktop \
  share/metainfo/org.tervion.Tervion.metainfo.xml share/icons/hicolor/scalable/apps/tervion.svg \
  share/man/man1/tervion.1.gz share/man/man1/tervion-cli.1.gz share/doc/tervion/copyright \
  share/tervion/help/Tervion.htm share/tervion/sounds/notify.wav share/tervion/sounds/online.wav \
  share/tervion/demo/trip.nmea share/tervion/demo/Demomap.tdb share/tervion/demo/demomap.png \
  share/tervion/maps/Worldmap.tdb share/tervion/maps/earth.jpg share/tervion/waypoints/Worldpoints.wdb; do
  [ -f "$root/$f" ] || fail "not installed: $f"
done
for size in 16 22 24 32 48 64 128 256 512; do
  png=$root/share/icons/hicolor/${size}x${size}/apps/tervion.png
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  # The size is in the PNG header (IHDR width and height, big-endian, at byte 16).
  read -r w h < <(od -An -j16 -N8 -tu1 "$png" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the ${size}x${size} icon is ${w}x${h}"
done

out=$(desktop-file-validate "$root/share/applications/tervion.desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net --no-color "$root/share/metainfo/org.tervion.Tervion.metainfo.xml" 2>&1) ||
  fail "appstreamcli validate: $out"
for page in tervion tervion-cli; do
  out=$(MANWIDTH=80 man --warnings -l "$root/share/man/man1/$page.1.gz" 2>&1 >/dev/null) || fail "man $page: $out"
  [ -z "$out" ] || fail "man --warnings $page: $out"
done

check_cli "$root/bin" "$share"
check_demo "$root/bin" "$root/share/tervion"
check_first_start "$root/bin"
echo "install test passed"
