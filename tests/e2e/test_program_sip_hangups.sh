#!/usr/bin/env bash
# The real program, as built for users, on its direct-call SIP line while callers hang up on it: a
# caller who hangs up while the greeting plays, one who hangs up while the caller-waiting window shows,
# and then a caller who is answered on the stored ring as usual. The program must live through all of it.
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
  exec timeout -k 10 300 unshare -n -- bash -c 'ip link set lo up && exec dbus-run-session -- "$0"' "$0"
fi

. "$(dirname "$0")/lib.sh"
scratch=$e2e_scratch
bin=$(e2e_program_folder)
cp "$ORVANTO_PROGRAM_DIR/orvanto-sip" "$bin/" # the SIP line's own process, beside the program
fail() { echo "FAIL: $*"; cat "$scratch/calls.log" 2>/dev/null || true; tail -50 "$scratch/program.log" 2>/dev/null || true; exit 1; }

e2e_isolate_home
export ORVANTO_SIP_WATCH_NETWORK=0
e2e_start_xvfb 140

rings=2
printf '[direct]\nport=5070\n' >"$XDG_CONFIG_HOME/orvanto/sip.ini"
printf '[withheld]\ndata\\modem=1\ndata\\modemname=SIP line, direct calls on port 5070\ndata\\noagent=True\ndata\\allcalls=True\ndata\\ansa=False\ndata\\rings=%s\ndata\\transfer=20\n' \
  "$rings" >"$XDG_CONFIG_HOME/orvanto/settings.ini"
e2e_start_program "$bin/orvanto" || fail "no main window"
program=${e2e_pids[-1]}
for _ in $(seq 50); do [ "$(e2e_lamp $e2e_lamp_monitoring)" = "$e2e_lamp_lit" ] && break; sleep 0.1; done
[ "$(e2e_lamp $e2e_lamp_monitoring)" = "$e2e_lamp_lit" ] || fail "Monitoring line is not lit with the SIP line open"

rc=0
python3 "$here/sipline/program_calls.py" "$scratch/caller" "sip:orvanto@127.0.0.1:5070" "$program" "$rings" \
  answered-hangup:1200 answered-hangup:300 waiting-hangup answered-on-rings >"$scratch/calls.log" 2>&1 || rc=$?
[ "$rc" = 0 ] || fail "the calls did not go as they should"
cat "$scratch/calls.log"
kill -0 "$program" 2>/dev/null || fail "the program is not running"
[ "$(grep -c 'Alice Caller\|5551234' "$bin/calls.txt")" -ge 4 ] || fail "calls.txt does not log the four calls: $(cat "$bin/calls.txt")"
echo PASS
