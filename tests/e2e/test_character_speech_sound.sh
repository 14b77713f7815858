#!/usr/bin/env bash
# The character's speech is really heard: a private PulseAudio server with a null sink as its
# default output, the sink's monitor recorded while say speaks, at vol "10" and at vol "3".
set -euo pipefail
build=${ORVANTO_BUILD_DIR:?}
demo=$build/tests/orvanto_character_demo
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
# A stream of silence keeps the sink running, so the monitor captures from the first sample.
pacat --playback -d orvanto_sink --format=s16le --rate=22050 --channels=1 /dev/zero &
keepalive_pid=$!
sleep 0.5

rms_of_speech() { # vol -> RMS amplitude of the recording
  local vol=$1 wav=$scratch/speech-$1.wav
  parecord -d orvanto_sink.monitor --file-format=wav --format=s16le --rate=22050 --channels=1 "$wav" &
  rec_pid=$!
  sleep 0.5
  "$demo" --set vol="$vol" --set effects=False --set zarlyused=1 --set character=Zarly \
    --say "Incoming call from zero one two three four five six" --run-ms 500 >"$scratch/demo-$vol.log" 2>&1
  sleep 0.5
  kill -INT "$rec_pid"; wait "$rec_pid" 2>/dev/null || true
  rec_pid=""
  sox "$wav" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }'
}

loud=$(rms_of_speech 10)
quiet=$(rms_of_speech 3)
echo "RMS at vol 10: $loud, at vol 3: $quiet"
awk -v l="$loud" -v q="$quiet" 'BEGIN { exit !(l > 0.01 && q > 0.0001 && l > 4 * q) }' \
  || { echo "speech not heard, or not louder at vol 10"; cat "$scratch/demo-10.log"; exit 1; }
echo ok
