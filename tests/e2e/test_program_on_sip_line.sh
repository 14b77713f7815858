#!/usr/bin/env bash
# The real program on its direct-call SIP line: start-up opens the stored SIP line ("Monitoring line"
# lit), a real softphone calls it ("Modem activity detected" blinks while it rings) and hangs up.
# Runs in a network namespace of its own with only loopback; skips (77) where that cannot be made.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

. "$(dirname "$0")/lib.sh"
e2e_in_private_network 240 baresip python3 Xvfb xdotool import
scratch=$e2e_scratch
bin=$(e2e_program_folder)
e2e_fail_shows=(program.log)

# A set-up program: the direct-call SIP line is stored.
e2e_sip_line_home 130
e2e_start_program "$bin/orvanto" || fail "no main window"

sleep 1.5
[ "$(e2e_lamp $e2e_lamp_monitoring)" = "$e2e_lamp_lit" ] || fail "Monitoring line is not lit with the SIP line open ($(e2e_lamp $e2e_lamp_monitoring))"
[ "$(e2e_lamp $e2e_lamp_activity)" != "$e2e_lamp_lit" ] || fail "Modem activity lit without a call"

python3 "$here/sipline/ring_once.py" "$scratch/caller" "sip:orvanto@127.0.0.1:5070" 7 >"$scratch/call.log" 2>&1 &
call=$!
e2e_pids+=($call)
for _ in $(seq 100); do grep -q ringing "$scratch/call.log" && break; sleep 0.1; done
seen_on=0 seen_off=0
for _ in $(seq 10); do
  sleep 0.5
  if [ "$(e2e_lamp $e2e_lamp_activity)" = "$e2e_lamp_lit" ]; then seen_on=1; else seen_off=1; fi
done
[ "$seen_on" = 1 ] && [ "$seen_off" = 1 ] || fail "Modem activity did not blink while the SIP call rang (on=$seen_on off=$seen_off)"
wait "$call" || { cat "$scratch/call.log"; fail "the softphone's call failed"; }
sleep 2.5
[ "$(e2e_lamp $e2e_lamp_activity)" != "$e2e_lamp_lit" ] || fail "Modem activity still lit after the caller hung up"
[ "$(e2e_lamp $e2e_lamp_monitoring)" = "$e2e_lamp_lit" ] || fail "Monitoring line went out"
echo PASS
