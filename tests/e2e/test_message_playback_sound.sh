#!/usr/bin/env bash
# A new message is really heard on the PC: a private PulseAudio server with a null sink as its default
# output, its monitor recorded while the oldest new message plays from temp.wav and moves to the old store.
set -euo pipefail
build=${ORVANTO_BUILD_DIR:?}
host=$build/tests/orvanto-records-host
scratch=$(mktemp -d)
pulse_pid=""
keepalive_pid=""
rec_pid=""
cleanup() {
  for p in "$rec_pid" "$keepalive_pid" "$pulse_pid"; do
    [ -n "$p" ] && kill "$p" 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap cleanup EXIT
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_RUNTIME_DIR=$scratch/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse.sock
export QT_QPA_PLATFORM=offscreen

pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
  --load="module-native-protocol-unix socket=$XDG_RUNTIME_DIR/pulse.sock auth-anonymous=1" \
  --load="module-null-sink sink_name=orvanto_sink rate=22050 channels=1" >"$scratch/pulse.log" 2>&1 &
pulse_pid=$!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink orvanto_sink
pacat --playback -d orvanto_sink --format=s16le --rate=22050 --channels=1 /dev/zero &
keepalive_pid=$!
sleep 0.5

folder=$scratch/program
mkdir -p "$folder/windows/desktop"
cp -r "${ORVANTO_PROGRAM_DIR:?}/digits" "$ORVANTO_PROGRAM_DIR/default.gif" "$ORVANTO_PROGRAM_DIR/space.wav" "$folder/"
sox -n -r 8000 -c 1 -b 16 "$folder/1-1-0123.wav" synth 1.5 sine 440 vol 0.5

parecord -d orvanto_sink.monitor --file-format=wav --format=s16le --rate=22050 --channels=1 "$scratch/heard.wav" &
rec_pid=$!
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
