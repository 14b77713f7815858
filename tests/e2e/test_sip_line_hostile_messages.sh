#!/usr/bin/env bash
# The real program on its direct-call SIP line, sent hostile messages (truncated, oversized headers,
# wrong Content-Length, broken SDP, control characters and CR LF in a display name, a flood of INVITEs,
# BYE and CANCEL for unknown calls, a source muted by one datagram, 200 idle TCP connections): it stays
# up, forges nothing, leaks nothing, hears every source again and answers the next call.
# Runs in a network namespace of its own with only loopback; skips (77) where that cannot be made.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${ORVANTO_E2E_INSIDE_NETNS:-}" ]; then
  skip() { echo "SKIP: $*"; exit 77; }
  for tool in baresip python3 ip unshare Xvfb xdotool dbus-run-session; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/deps.sh test installs it)"
  done
  unshare -n true 2>/dev/null || skip "cannot make an isolated network namespace here (needs root or user namespaces)"
  export ORVANTO_E2E_INSIDE_NETNS=1
  exec timeout -k 10 300 unshare -n -- bash -c 'ip link set lo up && exec dbus-run-session -- "$0"' "$0"
fi

. "$(dirname "$0")/lib.sh"
scratch=$e2e_scratch
bin=$(e2e_program_folder)
cp "$ORVANTO_PROGRAM_DIR/orvanto-sip" "$bin/" # the SIP line's own process, beside the program
fail() { echo "FAIL: $*"; cat "$scratch/calls.log" 2>/dev/null || true; tail -40 "$scratch/program.log" 2>/dev/null || true; exit 1; }

e2e_isolate_home
export ORVANTO_SIP_WATCH_NETWORK=0
e2e_start_xvfb 160

printf '[direct]\nport=5070\n' >"$XDG_CONFIG_HOME/orvanto/sip.ini"
printf '[withheld]\ndata\\modem=1\ndata\\modemname=SIP line, direct calls on port 5070\ndata\\noagent=True\ndata\\allcalls=True\ndata\\rings=1\n' \
  >"$XDG_CONFIG_HOME/orvanto/settings.ini"
e2e_start_program "$bin/orvanto" || fail "no main window"
program=${e2e_pids[-1]}

python3 "$here/sipline/hostile_messages.py" "$scratch/caller" "$bin" "$program" "$HOME" \
  >"$scratch/calls.log" 2>&1 || fail "the program did not hold against the hostile messages"
cat "$scratch/calls.log"
kill -0 "$program" 2>/dev/null || fail "the program is not running"
echo PASS
