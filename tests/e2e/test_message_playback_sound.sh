#!/usr/bin/env bash
# A new message is really heard on the PC: a private PulseAudio server with a null sink as its default
# output, its monitor recorded while the oldest new message plays from temp.wav and moves to the old store.
set -euo pipefail
build=${ORVANTO_BUILD_DIR:?}
host=$build/tests/orvanto-records-host
. "$(dirname "$0")/lib.sh"
scratch=$e2e_scratch
rec_pid=""
e2e_isolate_home
export QT_QPA_PLATFORM=offscreen
e2e_start_pulse 22050

folder=$scratch/program
mkdir -p "$folder/windows/desktop"
cp -r "${ORVANTO_PROGRAM_DIR:?}/digits" "$ORVANTO_PROGRAM_DIR/default.gif" "$ORVANTO_PROGRAM_DIR/space.wav" "$folder/"
sox -n -r 8000 -c 1 -b 16 "$folder/1-1-0123.wav" synth 1.5 sine 440 vol 0.5

parecord -d orvanto_sink.monitor --file-format=wav --format=s16le --rate=22050 --channels=1 "$scratch/heard.wav" &
rec_pid=$!
e2e_pids+=($rec_pid)
sleep 0.5
"$host" "$folder" 2000 >"$scratch/host.log" 2>&1
sleep 0.3
kill -INT "$rec_pid"; wait "$rec_pid" 2>/dev/null || true
rec_pid=""

[ -f "$folder/2-1-0123.wav" ] && [ ! -e "$folder/1-1-0123.wav" ] || { echo "message not moved"; ls "$folder"; exit 1; }
cmp -s "$folder/temp.wav" "$folder/2-1-0123.wav" || { echo "temp.wav is not the played message"; exit 1; }
rms=$(sox "$scratch/heard.wav" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')
echo "RMS heard: $rms"
awk -v r="$rms" 'BEGIN { exit !(r > 0.05) }' || { echo "message not heard"; cat "$scratch/host.log"; exit 1; }
echo ok
