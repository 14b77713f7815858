#!/usr/bin/env bash
# The real program on its simulated line: orvanto-call rings it, and the skin strip shows the line
# ("Monitoring line" lit) and the call ("Modem activity detected" blinking), as the user sees them.
set -euo pipefail

if [ -z "${ORVANTO_E2E_INSIDE_BUS:-}" ]; then
  export ORVANTO_E2E_INSIDE_BUS=1
  exec dbus-run-session -- "$0" "$@"
fi

build=${ORVANTO_BUILD_DIR:?}
bin=${ORVANTO_PROGRAM_DIR:?}
scratch=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$scratch/program.log" 2>/dev/null || true; exit 1; }

export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_DATA_HOME=$scratch/home/.local/share
export XDG_RUNTIME_DIR=$scratch/run XDG_CACHE_HOME=$scratch/home/.cache
mkdir -p "$HOME" "$XDG_CONFIG_HOME/orvanto" && mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

display=120
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp -dpi 96 >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=:$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# A set-up program: the simulated line (device 0) is stored, so start-up opens it.
printf '[withheld]\ndata\\modem=0\ndata\\modemname=Orvanto simulated line\ndata\\noagent=True\n' \
  >"$XDG_CONFIG_HOME/orvanto/settings.ini"
"$bin/orvanto" >"$scratch/program.log" 2>&1 &
pids+=($!)
main=""
for _ in $(seq 100); do
  main=$(xdotool search --onlyvisible --name '^Caller interrogation system$' 2>/dev/null | head -1 || true)
  [ -n "$main" ] && break
  sleep 0.1
done
[ -n "$main" ] || fail "no main window"
eval "$(xdotool getwindowgeometry --shell "$main")"

# The lamp centres inside the strip, in pixels (l1 top lamp, l5 bottom one).
lamp() { import -window root -crop 1x1+$((X + 22))+$((Y + $1)) -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'; }
lit='#4CE967'
sleep 1.5
[ "$(lamp 29)" = "$lit" ] || fail "Monitoring line is not lit with the line open ($(lamp 29))"
[ "$(lamp 97)" != "$lit" ] || fail "Modem activity lit without a call"

"$bin/orvanto-call" --number 0123456 --name "John Smith" --rings 6 --ring-interval 1 >"$scratch/call.log" 2>&1 &
call=$!
pids+=($call)
seen_on=0 seen_off=0
for _ in $(seq 12); do
  sleep 0.5
  if [ "$(lamp 97)" = "$lit" ]; then seen_on=1; else seen_off=1; fi
done
[ "$seen_on" = 1 ] && [ "$seen_off" = 1 ] || fail "Modem activity did not blink during the call (on=$seen_on off=$seen_off)"
wait "$call" || { cat "$scratch/call.log"; fail "orvanto-call failed"; }
grep -q "ring 1" "$scratch/call.log" || fail "the call was not rung"
sleep 2
[ "$(lamp 97)" != "$lit" ] || fail "Modem activity still lit after the call"
[ "$(lamp 29)" = "$lit" ] || fail "Monitoring line went out"
echo PASS
