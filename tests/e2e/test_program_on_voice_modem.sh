#!/usr/bin/env bash
# The real program on an emulated voice modem (a pseudo-terminal named in modem.ini): a withheld
# caller is answered, hears the greeting and the number prompt, keys 0123#, leaves a message and
# hangs up with a busy tone; the message holds the caller's voice and the line takes the next call.
set -euo pipefail

if [ -z "${ORVANTO_E2E_INSIDE_BUS:-}" ]; then
  export ORVANTO_E2E_INSIDE_BUS=1
  exec dbus-run-session -- "$0" "$@"
fi

here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
scratch=$e2e_scratch
fail() { echo "FAIL: $*"; cat "$scratch/call.log" 2>/dev/null || true; tail -50 "$scratch/program.log" 2>/dev/null || true; exit 1; }
for tool in python3 Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/deps.sh test installs it)"; exit 77; }
done

e2e_isolate_home
e2e_start_xvfb 140
prog=$(e2e_program_folder)

# Device 2: after the simulated line and the direct-call SIP line.
printf '[withheld]\ndata\\modem=2\ndata\\modemname=Emulated line\ndata\\noagent=True\ndata\\rings=2\ndata\\transfer=3\n' \
  >"$XDG_CONFIG_HOME/orvanto/settings.ini"
export ORVANTO_SIP_WATCH_NETWORK=0
timeout 240 python3 "$here/../modem/program_call.py" "$XDG_CONFIG_HOME/orvanto" "$prog" "$scratch/ready" \
  >"$scratch/call.log" 2>&1 &
call=$!
e2e_pids+=($call)
for _ in $(seq 100); do [ -e "$scratch/ready" ] && break; sleep 0.1; done
[ -e "$scratch/ready" ] || fail "the emulated modem did not start"

e2e_start_program "$prog/orvanto" || fail "no main window"
wait "$call" || fail "the call on the voice modem failed"
cat "$scratch/call.log"
grep -q '^Withheld, on ' "$prog/calls.txt" || fail "no Withheld line in calls.txt"
echo PASS
