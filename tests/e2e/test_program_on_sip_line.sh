#!/usr/bin/env bash
# The real program on its direct-call SIP line: start-up opens the stored SIP line ("Monitoring line"
# lit), a real softphone calls it ("Modem activity detected" blinks while it rings) and hangs up.
# Runs in a network namespace of its own with only loopback; skips (77) where that cannot be made.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${ORVANTO_E2E_INSIDE_NETNS:-}" ]; then
  skip() { echo "SKIP: $*"; exit 77; }
  for tool in baresip python3 ip unshare Xvfb xdotool import dbus-run-session; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/deps.sh test installs it)"
  done
  unshare -n true 2>/dev/null || skip "cannot make an isolated network namespace here (needs root or user namespaces)"
  export ORVANTO_E2E_INSIDE_NETNS=1
  exec timeout -k 10 240 unshare -n -- bash -c 'ip link set lo up && exec dbus-run-session -- "$0"' "$0"
fi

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
export QT_QPA_PLATFORM=xcb ORVANTO_SIP_WATCH_NETWORK=0

display=130
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp -dpi 96 >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=:$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# A set-up program: the direct-call SIP line (device 1, after the simulated line) is stored.
printf '[direct]\nport=5070\n' >"$XDG_CONFIG_HOME/orvanto/sip.ini"
printf '[withheld]\ndata\\modem=1\ndata\\modemname=SIP line, direct calls on port 5070\ndata\\noagent=True\n' \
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

lamp() { import -window root -crop 1x1+$((X + 22))+$((Y + $1)) -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'; }
lit='#4CE967'
sleep 1.5
[ "$(lamp 29)" = "$lit" ] || fail "Monitoring line is not lit with the SIP line open ($(lamp 29))"
[ "$(lamp 97)" != "$lit" ] || fail "Modem activity lit without a call"

python3 "$here/sipline/ring_once.py" "$scratch/caller" "sip:orvanto@127.0.0.1:5070" 7 >"$scratch/call.log" 2>&1 &
call=$!
pids+=($call)
for _ in $(seq 100); do grep -q ringing "$scratch/call.log" && break; sleep 0.1; done
seen_on=0 seen_off=0
for _ in $(seq 10); do
  sleep 0.5
  if [ "$(lamp 97)" = "$lit" ]; then seen_on=1; else seen_off=1; fi
done
[ "$seen_on" = 1 ] && [ "$seen_off" = 1 ] || fail "Modem activity did not blink while the SIP call rang (on=$seen_on off=$seen_off)"
wait "$call" || { cat "$scratch/call.log"; fail "the softphone's call failed"; }
sleep 2.5
[ "$(lamp 97)" != "$lit" ] || fail "Modem activity still lit after the caller hung up"
[ "$(lamp 29)" = "$lit" ] || fail "Monitoring line went out"
echo PASS
