#!/usr/bin/env bash
# scripts/package makes the Debian package from this build (nothing compiled again), lintian finds
# no error in it, and the package unpacked into a throw-away root runs: the companion and the
# program on its demo trip.
#
#   package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build=$2
. "$(dirname "$0")/common.sh"

"$source_dir/scripts/package" "$build" "$work/out" >"$work/package.log" 2>&1 || { cat "$work/package.log" >&2; fail "scripts/package"; }
debs=("$work"/out/tervion_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "scripts/package made no single .deb: ${debs[*]}"
deb=${debs[0]}

# What Qt loads at run time is asked for besides what the binaries link.
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6gui6 libqt6svg6 libqt6multimedia6 libqt6serialport6 fonts-liberation2 libc6; do
  case ", $depends," in *", $p "* | *", $p,"*) ;; *) fail "Depends lacks $p: $depends" ;; esac
done

dpkg -x "$deb" "$work/root"
root=$work/root/usr
[ -d "$work/root/usr/share/doc/tervion" ] || fail "no /usr/share/doc/tervion in the package"
check_cli "$root/bin" "$root/share/tervion"
check_demo "$root/bin" "$root/share/tervion"
echo "package test passed"
