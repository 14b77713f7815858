#!/usr/bin/env bash
# SIGTERM to the real program while a caller is being recorded on the simulated line: the program
# runs its shut-down path, so the call ends, the line closes (its socket goes) and the recording is
# a whole WAV file with the caller's voice in it.
set -euo pipefail

bin=${ORVANTO_PROGRAM_DIR:?}
. "$(dirname "$0")/lib.sh"
e2e_on_private_bus "$@"
scratch=$e2e_scratch
e2e_fail_shows=(program call.log program.log)
command -v sox >/dev/null || { echo "SKIP: sox is needed to make the caller's voice"; exit 77; }

e2e_isolate_home
e2e_start_xvfb 150

prog=$(e2e_program_folder)
printf '[withheld]\ndata\\modem=0\ndata\\modemname=Orvanto simulated line\ndata\\noagent=True\ndata\\rings=2\ndata\\transfer=3\n' \
  >"$XDG_CONFIG_HOME/orvanto/settings.ini"
"$prog/orvanto" >"$scratch/program.log" 2>&1 &
program=$!
e2e_pids+=($program)
e2e_window_named '^Caller interrogation system$' 100 >/dev/null || fail "no main window"
sock=$XDG_RUNTIME_DIR/orvanto/line.sock
e2e_wait_for 100 test -S "$sock" || fail "the simulated line did not open"

sox -n -r 8000 -b 16 -c 1 "$scratch/voice.wav" synth 20 sine 600 vol 0.5
timeout 120 "$bin/orvanto-call" --withheld --rings 4 --ring-interval 1 --key 3:0123# --key 16:1 \
  --talk 23:"$scratch/voice.wav" >"$scratch/call.log" 2>&1 &
call=$!
e2e_pids+=($call)

e2e_wait_call_log 'caller talks' 600 || fail "the caller was never recorded"
sleep 2 # two seconds of the caller's voice
kill -TERM "$program"
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && fail "the program did not end on SIGTERM"
wait "$program" || fail "the program ended with code $? on SIGTERM"
wait "$call" || true
grep -q 'end: call over' "$scratch/call.log" || fail "the call was not ended by the program"
[ ! -e "$sock" ] || fail "the line was left open"

msg=$prog/1-1-0123.wav
[ -f "$msg" ] || fail "no recording"
python3 - "$msg" <<'PY' || fail "the recording's header does not match its length"
import struct, sys
b = open(sys.argv[1], 'rb').read()
assert b[:4] == b'RIFF' and b[8:12] == b'WAVE'
assert struct.unpack('<I', b[4:8])[0] == len(b) - 8
pos = 12
while pos + 8 <= len(b):
    cid, size = b[pos:pos + 4], struct.unpack('<I', b[pos + 4:pos + 8])[0]
    if cid == b'data':
        assert pos + 8 + size == len(b) and size > 0
        break
    pos += 8 + size + (size & 1)
else:
    raise SystemExit(1)
PY
msg_max=$(sox "$msg" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')
awk -v m="$msg_max" 'BEGIN { exit !(m > 0.3) }' || fail "the caller's voice is not in the recording (max $msg_max)"
echo PASS
