# Shared by the install and package tests: sourced, not run.
# Every process is started here and ended by its own pid; every file goes below $work.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A scratch folder of this test, removed at the end however it ends.
work=$(mktemp -d "${TMPDIR:-/tmp}/tervion-install.XXXXXX")
cleanup() {
  if [ -n "${demo_pid:-}" ] && kill -0 "$demo_pid" 2>/dev/null; then kill -KILL "$demo_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A home of its own, so that nothing of the user's (or of the machine's) is read or written.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='qt.multimedia*=false'
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# has_reader_thread PID: the replay's reader thread runs in the process.
has_reader_thread() {
  local comm
  for comm in /proc/"$1"/task/*/comm; do
    [ "$(cat "$comm" 2>/dev/null)" = reader ] && return 0
  done
  return 1
}

# opens_file PID FILE: the process holds FILE open.
opens_file() {
  local fd want
  want=$(realpath "$2")
  for fd in /proc/"$1"/fd/*; do
    [ "$(readlink "$fd" 2>/dev/null)" = "$want" ] && return 0
  done
  return 1
}

# check_demo BIN SHARE: BIN/tervion --demo starts, replays the trip installed in SHARE (its reader
# thread runs and holds that file open; the source tree's copy would not do), and ends cleanly on
# SIGTERM sent to its pid.
check_demo() {
  local bin=$1 share=$2 log=$work/demo.log i
  "$bin/tervion" --demo >"$log" 2>&1 &
  demo_pid=$!
  for i in $(seq 300); do
    has_reader_thread "$demo_pid" && opens_file "$demo_pid" "$share/demo/trip.nmea" && break
    kill -0 "$demo_pid" 2>/dev/null || { cat "$log" >&2; fail "tervion --demo ended by itself"; }
    sleep 0.1
  done
  has_reader_thread "$demo_pid" || { kill -KILL "$demo_pid"; cat "$log" >&2; fail "the demo trip does not replay"; }
  opens_file "$demo_pid" "$share/demo/trip.nmea" ||
    { kill -KILL "$demo_pid"; fail "the demo replays another trip than $share/demo/trip.nmea"; }
  kill -TERM "$demo_pid"
  local rc=0
  wait "$demo_pid" || rc=$?
  demo_pid=
  [ "$rc" -eq 0 ] || { cat "$log" >&2; fail "tervion --demo ended with $rc after SIGTERM"; }
}

# check_cli BIN SHARE: the installed companion answers and reads the installed files.
check_cli() {
  local bin=$1 share=$2 out
  "$bin/tervion-cli" --help >/dev/null || fail "tervion-cli --help"
  out=$("$bin/tervion-cli" state "$share/demo/trip.nmea") || fail "tervion-cli state on the installed trip"
  case $out in *'"lines"'*) ;; *) fail "tervion-cli state printed: $out" ;; esac
  out=$("$bin/tervion-cli" maps locate "$share/maps/Worldmap.tdb" 48.8566 2.3522) || fail "tervion-cli maps locate"
  case $out in World*) ;; *) fail "tervion-cli maps locate printed: $out" ;; esac
  out=$("$bin/tervion-cli" waypoints list "$share/waypoints/Worldpoints.wdb" | wc -l) || fail "tervion-cli waypoints list"
  [ "$out" -gt 150 ] || fail "the installed capitals hold $out waypoints"
  local rc=0
  "$bin/tervion-cli" no-such-command 2>/dev/null || rc=$?
  [ "$rc" -eq 2 ] || fail "a wrong command exits with $rc, not 2"
}

# check_first_start BIN: a first start reads the shipped capitals and world map where they are
# installed and writes none of them into the data folder.
check_first_start() {
  local bin=$1 data=$work/first-data log=$work/first.log i
  "$bin/tervion" --data-dir "$data" --settings "$work/first.ini" >"$log" 2>&1 &
  demo_pid=$!
  # Up once it handles SIGTERM, which it sets up after the window and its pages are made.
  for i in $(seq 300); do
    grep -q '^SigCgt:' /proc/"$demo_pid"/status 2>/dev/null &&
      [ $(( 0x$(awk '/^SigCgt:/ { print $2 }' /proc/"$demo_pid"/status) >> 14 & 1 )) -eq 1 ] && break
    kill -0 "$demo_pid" 2>/dev/null || { cat "$log" >&2; fail "tervion ended by itself"; }
    sleep 0.1
  done
  sleep 1
  kill -TERM "$demo_pid"
  local rc=0
  wait "$demo_pid" || rc=$?
  demo_pid=
  [ "$rc" -eq 0 ] || { cat "$log" >&2; fail "tervion ended with $rc after SIGTERM"; }
  for f in Worldpoints.wdb Worldmap.tdb earth.jpg; do
    [ ! -e "$data/$f" ] || fail "a first start copied $f into the data folder"
  done
}
