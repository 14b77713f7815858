#!/usr/bin/env python3
"""Benchmark of the voice-modem line on the emulated modem (tests/modem/voice_modem_emulator.py):
- CPU time of the line per minute of call, with the prompts streaming all the time (goal < 0.3 s);
- the gap between two play-list files as streamed: silence inside the stream at a change of file,
  and how far the stream ever fell behind real time (goal: nothing beyond one 20 ms frame);
- the delay from a key's DLE code to the stream's stop code (DLE CAN) at the modem (goal < 30 ms).
Usage: modem_call.py [seconds of call, default 30]"""

import math
import os
import subprocess
import sys
import tempfile
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "modem"))
from voice_modem_emulator import Modem, write_wav  # noqa: E402

BUILD = os.environ.get("ORVANTO_BUILD_DIR", os.path.join(here, "..", "build"))
RATE = 8000


def tone(hz, ms, amp=9000):
    return [int(amp * math.sin(2 * math.pi * hz * i / RATE)) for i in range(ms * RATE // 1000)]


def main():
    call_s = int(sys.argv[1]) if len(sys.argv) > 1 else 30
    scratch = tempfile.mkdtemp(prefix="modem-bench-")
    a, b, long_tone = (os.path.join(scratch, n) for n in ("a.wav", "b.wav", "long.wav"))
    write_wav(a, tone(600, 700))
    write_wav(b, tone(1000, 700))
    write_wav(long_tone, tone(800, 10000))
    modem = Modem("plain")
    arrivals = []  # (time, samples received so far) in the looping phase
    original = modem._vtx_data

    def watch(data):
        original(data)
        arrivals.append((time.monotonic(), len(modem.vtx_sessions[-1][1])))
    modem._vtx_data = watch

    driver = subprocess.Popen([os.path.join(BUILD, "bench", "bench_modem_call"), modem.port, a, b, long_tone,
                               str(call_s)], stdout=subprocess.PIPE, text=True)
    lines = []

    def reader():
        for line in driver.stdout:
            lines.append((time.monotonic(), line.strip()))
    threading.Thread(target=reader, daemon=True).start()

    def expect(prefix, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            for t, l in lines:
                if l.startswith(prefix):
                    return t, l
            time.sleep(0.01)
        raise SystemExit("modem benchmark: no '%s' from the driver" % prefix)

    try:
        expect("open", 20)
        while not modem.offhook:
            modem.ring()
            time.sleep(0.5)
        _, cpu_line = expect("cpu", call_s + 30)
        cpu, wall = (float(x) for x in cpu_line.split()[1:])
        loop_session = bytes(modem.vtx_sessions[0][1])
        loop_arrivals = list(arrivals)
        expect("long", 10)
        modem.wait_for(lambda: len(modem.vtx_sessions) >= 2 and len(modem.vtx_sessions[-1][1]) > 8000, 10)
        stops_before = len(modem.stop_times)
        keys_before = len(modem.key_times)
        modem.press_keys("5", gap=0)
        modem.wait_for(lambda: len(modem.stop_times) > stops_before and len(modem.key_times) > keys_before, 5)
        key_ms = (modem.stop_times[-1] - modem.key_times[-1]) * 1000
        _, record_line = expect("record", call_s + 30)
        rcpu, rwall = (float(x) for x in record_line.split()[1:])
        expect("bye", 10)
        driver.wait(10)
    finally:
        if driver.poll() is None:
            driver.kill()
        modem.close()

    # Silence inside the looped stream (a sine has no run of quiet samples longer than 2).
    from voice_modem_emulator import linear_of_ulaw
    samples = [linear_of_ulaw(x) for x in loop_session]
    longest, run = 0, 0
    for s in samples[800:]:
        run = run + 1 if abs(s) < 200 else 0
        longest = max(longest, run)
    quiet_ms = max(0, longest - 2) * 1000 / RATE
    # How far the stream ever fell behind real time, from its first byte.
    t0 = loop_arrivals[0][0]
    behind = max(((t - t0) * RATE - n) / RATE * 1000 for t, n in loop_arrivals)
    changes = len(samples) // (700 * RATE // 1000)

    print("Voice-modem line benchmark (emulated modem on a pseudo-terminal, mu-law at 8 kHz)")
    print("  CPU per minute of call (playing):  %6.3f s (%.2f %% of one core, over %.0f s)" % (cpu / wall * 60,
                                                                                            cpu / wall * 100, wall))
    print("  CPU per minute of call (recording):%6.3f s (%.2f %% of one core, over %.0f s)" % (rcpu / rwall * 60,
                                                                                            rcpu / rwall * 100, rwall))
    print("  gap between play-list files:       %6.1f ms of silence at %d changes of file;" % (quiet_ms, changes))
    print("                                     the stream was at most %.1f ms behind real time" % max(0.0, behind))
    print("  key DLE code to stream stop code:  %6.1f ms (key written by the modem to DLE CAN read back)" % key_ms)
    return 0


if __name__ == "__main__":
    sys.exit(main())
