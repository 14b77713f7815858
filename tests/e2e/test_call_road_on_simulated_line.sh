#!/usr/bin/env bash
# A withheld caller on the real program's simulated line: answered on the stored ring, greeted,
# asked for a number, read back, put on hold, offered the message stage, and recorded. The
# program runs from a copy of its folder in the scratch home, so its messages land there. Before
# that, two callers hang up in the middle of the prompts, and each next caller is answered on its
# own ring 2 and hears its own greeting first.
set -euo pipefail

bin=${ORVANTO_PROGRAM_DIR:?}
. "$(dirname "$0")/lib.sh"
e2e_on_private_bus "$@"
scratch=$e2e_scratch
e2e_fail_shows=(call.log program.log)
command -v sox >/dev/null || { echo "SKIP: sox is needed to make the caller's voice"; exit 77; }

e2e_isolate_home
e2e_start_xvfb 130

prog=$(e2e_program_folder)
printf '[withheld]\ndata\\modem=0\ndata\\modemname=Orvanto simulated line\ndata\\noagent=True\ndata\\rings=2\ndata\\transfer=3\n' \
  >"$XDG_CONFIG_HOME/orvanto/settings.ini"
"$prog/orvanto" >"$scratch/program.log" 2>&1 &
e2e_pids+=($!)
e2e_window_named '^Caller interrogation system$' 100 >/dev/null || fail "no main window"
e2e_wait_for 100 test -S "$XDG_RUNTIME_DIR/orvanto/line.sock" || fail "the simulated line did not open"

# Places a call; while the program still ends the previous one the line answers busy (exit 5),
# so the caller tries again, as a person would, for up to 10 s.
call_again() {
  local log=$1 rc; shift
  for _ in $(seq 50); do
    set +e; timeout 90 "$bin/orvanto-call" "$@" >"$log" 2>&1; rc=$?; set -e
    [ "$rc" = 5 ] || break
    sleep 0.2
  done
  [ "$rc" = 0 ] || fail "orvanto-call exited $rc: $(cat "$log")"
}
# The call was answered on its ring 2, and the first thing played after the answer is a greeting.
answered_anew() {
  awk '/ ring 3$/ { late = 1 } / answered$/ { if (late) exit 1; ok = 1 } END { exit !ok }' "$1" ||
    fail "not answered on ring 2: $(cat "$1")"
  awk '/ answered$/ { a = 1; next } a && / play / { exit !($NF ~ /^good(morning|afternoon|evening)\.wav$/) }' "$1" ||
    fail "the caller did not hear its own greeting first: $(cat "$1")"
}
call_again "$scratch/hangup1.log" --withheld --rings 4 --ring-interval 1 --hangup 2
answered_anew "$scratch/hangup1.log"
call_again "$scratch/hangup2.log" --withheld --rings 4 --ring-interval 1 --key 3:0123# --hangup 9
answered_anew "$scratch/hangup2.log"
grep -q "caller hung up" "$scratch/hangup2.log" || fail "the second caller did not hang up: $(cat "$scratch/hangup2.log")"
rm -f "$prog"/1-*.wav

sox -n -r 8000 -b 16 -c 1 "$scratch/voice.wav" synth 2 sine 600 vol 0.5
# Answer at ring 2; 0123# during the number prompt; 1 after the nobody-available prompt; the
# voice and a key to end the recording after the leave-a-message prompt.
call_again "$scratch/call.log" --withheld --rings 4 --ring-interval 1 --key 3:0123# --key 16:1 \
  --talk 23:"$scratch/voice.wav" --key 27:5 --save "$scratch/heard.wav"
answered_anew "$scratch/call.log"
grep -q "end: call over" "$scratch/call.log" || fail "the program did not end the call"

grep -q '^Withheld, on ' "$prog/calls.txt" || fail "no Withheld line in calls.txt"
grep -q '^ keyed - 0123, on ' "$prog/calls.txt" || fail "no keyed line in calls.txt"
[ "$(grep -c '^Withheld, on ' "$prog/calls.txt")" = 3 ] || fail "not every caller was logged: $(cat "$prog/calls.txt")"

heard_s=$(soxi -D "$scratch/heard.wav")
awk -v d="$heard_s" 'BEGIN { exit !(d > 18 && d < 40) }' || fail "the caller heard $heard_s s of the program"
# Prompts are speech: well above silence.
heard_rms=$(sox "$scratch/heard.wav" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')
awk -v r="$heard_rms" 'BEGIN { exit !(r > 0.01) }' || fail "what the caller heard is silent (rms $heard_rms)"

msg=$(ls "$prog"/1-*-Withheld.wav "$prog"/1-*-0123.wav 2>/dev/null | head -1 || true)
[ -n "$msg" ] || fail "no message file in the program folder: $(ls "$prog")"
[ "$(basename "$msg")" = "1-1-0123.wav" ] || fail "message file is $(basename "$msg")"
[ "$(soxi -r "$msg")" = 8000 ] && [ "$(soxi -b "$msg")" = 16 ] && [ "$(soxi -c "$msg")" = 1 ] ||
  fail "message is not 8 kHz 16-bit mono"
msg_s=$(soxi -D "$msg")
awk -v d="$msg_s" 'BEGIN { exit !(d > 2 && d < 12) }' || fail "message lasts $msg_s s"
msg_max=$(sox "$msg" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')
awk -v m="$msg_max" 'BEGIN { exit !(m > 0.3) }' || fail "the caller's voice is not in the message (max $msg_max)"
echo PASS
