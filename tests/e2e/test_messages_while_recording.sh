#!/usr/bin/env bash
# A new message played on the PC while a second caller is being recorded on the simulated line: the
# played message goes to the old store, the recording stays under its own number until it ends, and
# afterwards both are reachable (one new message, one old), the new one whole.
set -euo pipefail

bin=${ORVANTO_PROGRAM_DIR:?}
. "$(dirname "$0")/lib.sh"
e2e_on_private_bus "$@"
scratch=$e2e_scratch
e2e_fail_shows=(program call.log program.log)
command -v sox >/dev/null || { echo "SKIP: sox is needed to make the voices"; exit 77; }

e2e_isolate_home
e2e_start_xvfb 140
e2e_start_pulse 22050

prog=$(e2e_program_folder)
sox -n -r 8000 -b 16 -c 1 "$prog/1-1-0999.wav" synth 1 sine 440 vol 0.5 # the first caller's message
printf '[withheld]\ndata\\modem=0\ndata\\modemname=Orvanto simulated line\ndata\\noagent=True\ndata\\rings=2\ndata\\transfer=3\n' \
  >"$XDG_CONFIG_HOME/orvanto/settings.ini"
e2e_start_program "$prog/orvanto" || fail "no main window"
e2e_wait_for 100 test -S "$XDG_RUNTIME_DIR/orvanto/line.sock" || true

sox -n -r 8000 -b 16 -c 1 "$scratch/voice.wav" synth 3 sine 600 vol 0.5
# Answered at ring 2; 0123# for the number; 1 for a message; the voice, then a key ends the recording.
timeout 120 "$bin/orvanto-call" --withheld --rings 4 --ring-interval 1 --key 3:0123# --key 16:1 \
  --talk 23:"$scratch/voice.wav" --key 32:5 >"$scratch/call.log" 2>&1 &
call=$!
e2e_pids+=($call)

e2e_wait_call_log 'recording 1-2-0123.wav' 600 || fail "the second caller was not recorded as message 2"
# playNewMessagesLink, "Play" under the new-message counter, while the recording goes on.
xdotool mousemove $((X + 72)) $((Y + 152)) click 1
e2e_wait_file "$prog/2-1-0999.wav" 100 || fail "the played message did not go to the old store"
grep -q 'recording stopped' "$scratch/call.log" && fail "the recording had already ended when the message was played"
[ -e "$prog/1-2-0123.wav" ] || fail "the recording lost its name while it was under way"

wait "$call" || fail "orvanto-call failed"
grep -q 'end: call over' "$scratch/call.log" || fail "the program did not end the call"
for _ in $(seq 50); do [ -e "$prog/1-1-0123.wav" ] && break; sleep 0.1; done
[ -e "$prog/1-1-0123.wav" ] || fail "the new message is not message 1 after the call"
[ -z "$(ls "$prog" | grep '^1-[2-9]')" ] || fail "a new message lies above a gap"
[ -e "$prog/2-1-0999.wav" ] || fail "the old message is gone"
msg_s=$(soxi -D "$prog/1-1-0123.wav")
awk -v d="$msg_s" 'BEGIN { exit !(d > 2) }' || fail "the new message lasts $msg_s s"
msg_max=$(sox "$prog/1-1-0123.wav" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')
awk -v m="$msg_max" 'BEGIN { exit !(m > 0.3) }' || fail "the caller's voice is not in the new message (max $msg_max)"
echo PASS
