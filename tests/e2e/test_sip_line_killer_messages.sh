#!/usr/bin/env bash
# The real program on its direct-call SIP line, sent the messages from the network that end its SIP
# stack (the stack runs in a process of its own): the program stays up, answers the next real call
# within 5 s of each, and keeps whole messages, also one cut short by such a fault.
# Runs in a network namespace of its own with only loopback; skips (77) where that cannot be made.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

. "$(dirname "$0")/lib.sh"
e2e_in_private_network 420 baresip python3 Xvfb xdotool
scratch=$e2e_scratch
bin=$(e2e_program_folder)
e2e_fail_shows=(calls.log program.log:40)

e2e_sip_line_home 150 allcalls=True ansa=False transfer=20 rings=1
e2e_start_program "$bin/orvanto" || fail "no main window"
program=${e2e_pids[-1]}

python3 "$here/sipline/hostile_calls.py" "$scratch/caller" "$bin" "$program" "$scratch/program.log" \
  >"$scratch/calls.log" 2>&1 || fail "the program did not outlive its SIP stack as it should"
cat "$scratch/calls.log"
kill -0 "$program" 2>/dev/null || fail "the program is not running"
echo PASS
