#!/usr/bin/env bash
# A call placed with orvanto-call on the simulated line of a running host: the caller is answered,
# hears the prompt, presses keys, is recorded, and the lamps show the line and the call.
set -euo pipefail
build=${ORVANTO_BUILD_DIR:?}
scratch=$(mktemp -d)
host_pid=""
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; echo "--- host" >&2; cat "$scratch/host.log" >&2 || true; exit 1; }

export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/run QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

python3 - "$scratch" <<'PY'
import math, struct, sys, wave
def tone(path, rate, seconds, hz, amp):
    with wave.open(path, "wb") as w:
        w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(amp * math.sin(2 * math.pi * hz * i / rate)))
                               for i in range(int(rate * seconds))))
tone(sys.argv[1] + "/prompt.wav", 8000, 1.5, 600, 8000)
tone(sys.argv[1] + "/caller.wav", 16000, 6, 1000, 12000)  # another rate: the line takes it as 8 kHz
PY

"$build/tests/orvanto-line-host" --settings "$scratch/settings.ini" --prompt "$scratch/prompt.wav" \
  --record "$scratch/1-1-0123456.wav" --record-seconds 4 >"$scratch/host.log" 2>&1 &
host_pid=$!
sock=$XDG_RUNTIME_DIR/orvanto/line.sock
for _ in $(seq 100); do [ -S "$sock" ] && break; sleep 0.1; done
[ -S "$sock" ] || fail "the line socket did not appear"
[ "$(stat -c %a "$XDG_RUNTIME_DIR/orvanto")" = 700 ] || fail "socket folder is not 0700"
[ "$(stat -c %a "$sock")" = 600 ] || fail "socket is not 0600"

timeout 60 "$build/bin/orvanto-call" --number 0123456 --name "John Smith" --rings 6 --ring-interval 1 \
  --talk 1:"$scratch/caller.wav" --key 2:12# --save "$scratch/heard.wav" >"$scratch/call.log" \
  || { cat "$scratch/call.log" >&2; fail "orvanto-call did not end the call cleanly"; }
cat "$scratch/call.log"
for want in "ring 1" "caller ID sent" "answered" "play prompt.wav" "play done" "key #" "recording 1-1-0123456.wav" \
            "recording stopped" "the program hung up" "end: call over"; do
  grep -qF "$want" "$scratch/call.log" || fail "the call did not show: $want"
done
for _ in $(seq 50); do grep -q "call handled" "$scratch/host.log" && break; sleep 0.1; done
grep -q "key received #" "$scratch/host.log" || fail "the program did not get the keys"
# Monitoring line lit while the line is open; modem activity blinking while the call is up.
grep -q "lamps l1=1 l5=1 call=1" "$scratch/host.log" || fail "modem activity lamp never lit during the call"
grep -q "lamps l1=1 l5=0 call=1" "$scratch/host.log" || fail "modem activity lamp did not blink"
wait "$host_pid" || fail "the host did not end cleanly"
host_pid=""

python3 - "$scratch" <<'PY' || exit 1
import math, struct, sys, wave
def read(path):
    with wave.open(path, "rb") as w:
        assert (w.getframerate(), w.getnchannels(), w.getsampwidth()) == (8000, 1, 2), (path, w.getparams())
        return struct.unpack("<%dh" % w.getnframes(), w.readframes(w.getnframes()))
def power_at(samples, hz):  # Goertzel: how much of one frequency there is
    k = 2 * math.cos(2 * math.pi * hz / 8000); a = b = 0.0
    for s in samples: a, b = s + k * a - b, a
    return math.sqrt(max(a * a + b * b - k * a * b, 0)) / max(len(samples), 1)
rec = read(sys.argv[1] + "/1-1-0123456.wav")
heard = read(sys.argv[1] + "/heard.wav")
assert 2.5 <= len(rec) / 8000 <= 4.5, "recording length %.2f s" % (len(rec) / 8000)
assert power_at(rec, 1000) > 10 * power_at(rec, 600) and power_at(rec, 1000) > 1000, "no caller voice in the recording"
assert abs(len(heard) / 8000 - 1.5) < 0.05, "the caller heard %.2f s" % (len(heard) / 8000)
assert power_at(heard, 600) > 1000, "the caller did not hear the prompt"
print("recording %.2f s with the caller's voice; caller heard %.2f s of prompt" % (len(rec) / 8000, len(heard) / 8000))
PY
echo PASS
