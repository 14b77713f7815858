#!/usr/bin/env bash
# The real program on its simulated line: orvanto-call rings it, and the skin strip shows the line
# ("Monitoring line" lit) and the call ("Modem activity detected" blinking), as the user sees them.
set -euo pipefail

build=${ORVANTO_BUILD_DIR:?}
. "$(dirname "$0")/lib.sh"
e2e_on_private_bus "$@"
scratch=$e2e_scratch
bin=$(e2e_program_folder)
e2e_fail_shows=(program.log)

e2e_isolate_home
e2e_start_xvfb 120

# A set-up program: the simulated line (device 0) is stored, so start-up opens it.
printf '[withheld]\ndata\\modem=0\ndata\\modemname=Orvanto simulated line\ndata\\noagent=True\n' \
  >"$XDG_CONFIG_HOME/orvanto/settings.ini"
e2e_start_program "$bin/orvanto" || fail "no main window"

# Waits (up to 10 s) until lamp $1 reads lit ($2 = 1) or dark ($2 = 0).
lamp_becomes() {
  for _ in $(seq 50); do
    if [ "$(e2e_lamp "$1")" = "$e2e_lamp_lit" ]; then [ "$2" = 1 ] && return 0; else [ "$2" = 0 ] && return 0; fi
    sleep 0.2
  done
  return 1
}
lamp_becomes $e2e_lamp_monitoring 1 || true
[ "$(e2e_lamp $e2e_lamp_monitoring)" = "$e2e_lamp_lit" ] || fail "Monitoring line is not lit with the line open ($(e2e_lamp $e2e_lamp_monitoring))"
[ "$(e2e_lamp $e2e_lamp_activity)" != "$e2e_lamp_lit" ] || fail "Modem activity lit without a call"

"$bin/orvanto-call" --number 0123456 --name "John Smith" --rings 6 --ring-interval 1 >"$scratch/call.log" 2>&1 &
call=$!
e2e_pids+=($call)
seen_on=0 seen_off=0
for _ in $(seq 12); do
  sleep 0.5
  if [ "$(e2e_lamp $e2e_lamp_activity)" = "$e2e_lamp_lit" ]; then seen_on=1; else seen_off=1; fi
done
[ "$seen_on" = 1 ] && [ "$seen_off" = 1 ] || fail "Modem activity did not blink during the call (on=$seen_on off=$seen_off)"
wait "$call" || { cat "$scratch/call.log"; fail "orvanto-call failed"; }
grep -q "ring 1" "$scratch/call.log" || fail "the call was not rung"
lamp_becomes $e2e_lamp_activity 0 || fail "Modem activity still lit after the call"
# The program closes and reopens its line after the call; then it monitors the line again.
lamp_becomes $e2e_lamp_monitoring 1 || fail "Monitoring line went out"
echo PASS
