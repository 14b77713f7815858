#!/usr/bin/env bash
# The real program, as built for users, on its direct-call SIP line while callers hang up on it: a
# caller who hangs up while the greeting plays, one who hangs up while the caller-waiting window shows,
# and then a caller who is answered on the stored ring as usual. The program must live through all of it.
# Runs in a network namespace of its own with only loopback; skips (77) where that cannot be made.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

. "$(dirname "$0")/lib.sh"
e2e_in_private_network 300 baresip python3 Xvfb xdotool import
scratch=$e2e_scratch
bin=$(e2e_program_folder)
e2e_fail_shows=(calls.log program.log:50)

rings=2
e2e_sip_line_home 140 allcalls=True ansa=False rings=$rings transfer=20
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
