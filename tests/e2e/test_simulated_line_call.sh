#!/usr/bin/env bash
# A call placed with orvanto-call on the simulated line of a running host: the caller is answered,
# hears the prompt, presses keys, is recorded, and the lamps show the line and the call. Then the
# companion's own rules: a caller killed while it rings hangs up and the next caller gets a call
# of its own; a second caller while a call is up is told busy (exit 5); an oversized or a silent
# request is refused and the host's memory stays flat.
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
  --record "$scratch/1-1-0123456.wav" --record-seconds 4 --calls 5 >"$scratch/host.log" 2>&1 &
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
grep -q "lamps monitoringLamp=1 modemActivityLamp=1 call=1" "$scratch/host.log" || fail "modem activity lamp never lit during the call"
grep -q "lamps monitoringLamp=1 modemActivityLamp=0 call=1" "$scratch/host.log" || fail "modem activity lamp did not blink"
cp "$scratch/1-1-0123456.wav" "$scratch/first.wav"

# Waits (up to 30 s) until file holds text.
wait_for() { for _ in $(seq 300); do grep -qF "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done; return 1; }
# Waits (up to 10 s) until the host has handled n calls.
handled() { for _ in $(seq 100); do [ "$(grep -c "call handled" "$scratch/host.log")" -ge "$1" ] && return 0; sleep 0.1; done; return 1; }
call_ok() { # a normal call: answered, recorded, ended by the program (busy while it ends the last one)
  local log=$1 rc; shift
  for _ in $(seq 50); do
    set +e; timeout 60 "$build/bin/orvanto-call" --rings 6 --ring-interval 1 "$@" >"$log"; rc=$?; set -e
    [ "$rc" = 5 ] || break
    sleep 0.2
  done
  [ "$rc" = 0 ] || { cat "$log" >&2; fail "a normal call did not end cleanly"; }
  grep -qF "answered" "$log" && grep -qF "end: call over" "$log" || { cat "$log" >&2; fail "a normal call went wrong"; }
}

# A caller killed while it rings: the host hears the hang-up, and the next caller's own call runs.
"$build/bin/orvanto-call" --number 0999 --rings 10 --ring-interval 3 >"$scratch/killed.log" 2>&1 &
killed=$!
wait_for "$scratch/killed.log" "ring 1" || fail "the killed caller never rang"
kill -9 "$killed"; wait "$killed" 2>/dev/null || true
call_ok "$scratch/second.log" --number 0222 --key 2:9
grep -qF "key 9" "$scratch/second.log" || fail "the second caller's own script was not run"
handled 2 || fail "the host did not handle the second call as its own"

# A caller while a call is up is told busy and exits 5; the call goes on.
"$build/bin/orvanto-call" --number 0333 --rings 6 --ring-interval 1 >"$scratch/up.log" 2>&1 &
up=$!
wait_for "$scratch/up.log" "answered" || fail "the call that holds the line was not answered"
set +e; timeout 20 "$build/bin/orvanto-call" --number 0444 >"$scratch/busy.log" 2>&1; busy_rc=$?; set -e
[ "$busy_rc" = 5 ] || { cat "$scratch/busy.log" >&2; fail "a busy caller exited $busy_rc, not 5"; }
grep -qF "end: busy" "$scratch/busy.log" || fail "the busy caller was not told busy"
wait "$up" || { cat "$scratch/up.log" >&2; fail "the call that held the line did not end cleanly"; }
handled 3 || fail "the host did not handle the call that held the line"

# An oversized request and a silent client are refused, and the host's memory stays flat.
rss() { awk '/^VmRSS/ {print $2}' "/proc/$host_pid/status"; }
before=$(rss)
python3 - "$sock" <<'PY' || fail "the oversized or the silent request was not refused"
import select, socket, sys, time
def talk(send_bytes, wait):
    s = socket.socket(socket.AF_UNIX); s.connect(sys.argv[1]); s.setblocking(False)
    chunk, sent, got, start = b"x" * 65536, 0, b"", time.time()
    while time.time() - start < wait:
        r, w, _ = select.select([s], [s] if sent < send_bytes else [], [], 0.5)
        if r:
            try:
                data = s.recv(65536)
            except ConnectionResetError:
                break
            if not data: break
            got += data
        if w:
            try: sent += s.send(chunk)
            except (BrokenPipeError, ConnectionResetError): sent = send_bytes
    return got.decode(errors="replace"), time.time() - start
reply, _ = talk(256 * 1024 * 1024, 60)
assert "refused: the request is too large" in reply, reply
reply, took = talk(0, 20)
assert "refused: no request within 10 seconds" in reply and 9 <= took <= 15, (reply, took)
# A caller who keeps sending after its request: the call runs, what it sends is dropped.
s = socket.socket(socket.AF_UNIX); s.connect(sys.argv[1])
s.sendall(b'{"call":{"maxRings":6,"ringIntervalMs":1000}}\n')
s.setblocking(False)
junk, sent, got, start = b"y" * 65536, 0, b"", time.time()
while b"call over" not in got and time.time() - start < 60:
    r, w, _ = select.select([s], [s] if sent < 64 * 1024 * 1024 else [], [], 0.5)
    if r:
        data = s.recv(1 << 20)
        if not data: break
        got += data
    if w:
        try: sent += s.send(junk)
        except (BrokenPipeError, ConnectionResetError): break
assert b"answered" in got and b"call over" in got, got[-300:]
print("oversized and silent requests refused; %d MB sent during a call dropped" % (sent >> 20))
PY
after=$(rss)
echo "host memory: $before kB before, $after kB after the oversized, silent and noisy clients"
[ $((after - before)) -lt 16384 ] || fail "the host's memory grew from $before kB to $after kB"

call_ok "$scratch/last.log" --number 0555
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
rec = read(sys.argv[1] + "/first.wav")
heard = read(sys.argv[1] + "/heard.wav")
assert 2.5 <= len(rec) / 8000 <= 4.5, "recording length %.2f s" % (len(rec) / 8000)
assert power_at(rec, 1000) > 10 * power_at(rec, 600) and power_at(rec, 1000) > 1000, "no caller voice in the recording"
assert abs(len(heard) / 8000 - 1.5) < 0.05, "the caller heard %.2f s" % (len(heard) / 8000)
assert power_at(heard, 600) > 1000, "the caller did not hear the prompt"
print("recording %.2f s with the caller's voice; caller heard %.2f s of prompt" % (len(rec) / 8000, len(heard) / 8000))
PY
echo PASS
