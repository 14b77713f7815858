#!/usr/bin/env bash
# The character's speech is really heard: a private PulseAudio server with a null sink as its
# default output, the sink's monitor recorded while say speaks, at vol "10" and at vol "3".
set -euo pipefail
build=${ORVANTO_BUILD_DIR:?}
demo=$build/tests/orvanto-character-host
. "$(dirname "$0")/lib.sh"
scratch=$e2e_scratch
rec_pid=""
e2e_isolate_home
e2e_clean_qt_environment
export QT_QPA_PLATFORM=offscreen
e2e_start_pulse 22050

recording() { [ -n "$(pactl list short source-outputs 2>/dev/null)" ]; }
only_keepalive_playing() { [ "$(pactl list short sink-inputs 2>/dev/null | wc -l)" -le 1 ]; }
size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }
grown_past() { [ "$(size_of "$1")" -ge "$2" ]; }

rms_of_speech() { # vol -> RMS amplitude of the recording
  local vol=$1 wav=$scratch/speech-$1.wav
  parecord -d orvanto_sink.monitor --file-format=wav --format=s16le --rate=22050 --channels=1 "$wav" &
  rec_pid=$!
  e2e_pids+=($rec_pid)
  e2e_wait_for 100 recording || { echo "the recorder did not start" >&2; return 1; }
  "$demo" --set vol="$vol" --set effects=False --set zarlyused=1 --set character=Zarly \
    --say "Incoming call from zero one two three four five six" --run-ms 500 >"$scratch/demo-$vol.log" 2>&1
  # What the demo played is in the recording once only the keep-alive stream is left and half a
  # second more has been recorded (the monitor's latency).
  e2e_wait_for 100 only_keepalive_playing || true
  e2e_wait_for 100 grown_past "$wav" $(( $(size_of "$wav") + 22050 )) || true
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
