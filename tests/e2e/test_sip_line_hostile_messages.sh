#!/usr/bin/env bash
# The real program on its direct-call SIP line, sent hostile messages (truncated, oversized headers,
# wrong Content-Length, broken SDP, control characters and CR LF in a display name, a flood of INVITEs,
# BYE and CANCEL for unknown calls, a source muted by one datagram, 200 idle TCP connections): it stays
# up, forges nothing, leaks nothing, hears every source again and answers the next call.
# Runs in a network namespace of its own with only loopback; skips (77) where that cannot be made.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

. "$(dirname "$0")/lib.sh"
e2e_in_private_network 300 baresip python3 Xvfb xdotool
scratch=$e2e_scratch
bin=$(e2e_program_folder)
e2e_fail_shows=(calls.log program.log:40)

e2e_sip_line_home 160 allcalls=True rings=1
e2e_start_program "$bin/orvanto" || fail "no main window"
program=${e2e_pids[-1]}

python3 "$here/sipline/hostile_messages.py" "$scratch/caller" "$bin" "$program" "$HOME" \
  >"$scratch/calls.log" 2>&1 || fail "the program did not hold against the hostile messages"
cat "$scratch/calls.log"
kill -0 "$program" 2>/dev/null || fail "the program is not running"
echo PASS
