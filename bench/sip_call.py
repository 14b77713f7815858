"""Benchmark of the SIP line on one real call from baresip, on loopback (run through sip_call.sh):
- CPU time of the program's line per minute of call (prompts looping all the time), and while idle;
- the gap between two files of a play list, as the caller hears it;
- the delay from a key the caller sends to the player falling silent, as the caller hears it."""

import os
import shutil
import statistics
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e", "sipline"))
from harness import Baresip, Line, Processes, frame_tones, read_wav, tone, write_wav  # noqa: E402

BUILD = os.environ.get("ORVANTO_BUILD_DIR", os.path.join(here, "..", "build"))
DRIVER = os.path.join(BUILD, "tests", "sip_line_driver")
RATE = 8000
QUIET = 60  # |sample| below this is silence (G.711 leaves a little noise)


def cpu(line):
    return float(line.command("cpu", "cpu")[1].split()[1])


def quiet_runs(samples, lo, hi, min_len=2):
    """Lengths of runs of near-silent samples in samples[lo:hi]."""
    out, n = [], 0
    for s in samples[lo:hi]:
        if abs(s) < QUIET:
            n += 1
        else:
            if n >= min_len:
                out.append(n)
            n = 0
    if n >= min_len:
        out.append(n)
    return out


def first_loud(samples, start=0):
    for i in range(start, len(samples)):
        if abs(samples[i]) >= 2000:
            return i
    return None


def last_loud(samples, start):
    last = None
    for i in range(start, len(samples)):
        if abs(samples[i]) >= 2000:
            last = i
        elif last is not None and i - last > 400:  # 50 ms of quiet: the tone is over
            return last
    return last


def main():
    call_s = int(sys.argv[1]) if len(sys.argv) > 1 else 30
    scratch = tempfile.mkdtemp(prefix="sip-bench-")
    os.chmod(scratch, 0o700)
    for sub in ("home", "config/orvanto", "run"):
        os.makedirs(os.path.join(scratch, sub), mode=0o700, exist_ok=True)
    ini = os.path.join(scratch, "config", "orvanto", "sip.ini")
    with open(ini, "w") as f:
        f.write("[direct]\nport=5070\n")
    env = dict(os.environ, HOME=os.path.join(scratch, "home"), XDG_CONFIG_HOME=os.path.join(scratch, "config"),
               XDG_RUNTIME_DIR=os.path.join(scratch, "run"), ORVANTO_SIP_WATCH_NETWORK="0")
    caller_wav = os.path.join(scratch, "caller.wav")
    write_wav(caller_wav, tone(440, 1000) * (call_s + 60))
    a, b, long_tone = (os.path.join(scratch, n) for n in ("a.wav", "b.wav", "long.wav"))
    write_wav(a, tone(600, 700))
    write_wav(b, tone(1000, 700))
    write_wav(long_tone, tone(800, 10000))
    procs = Processes()
    try:
        line = Line(procs, DRIVER, ini, 1, env)
        line.command("open", "open 1")
        line.send("watch 0")  # the driver's own state polling would be counted too
        # Idle: the line open, no call (after the first seconds of SIP start-up traffic).
        time.sleep(4)
        c0, t0 = cpu(line), time.monotonic()
        time.sleep(10)
        idle = (cpu(line) - c0) / (time.monotonic() - t0)

        caller = Baresip(procs, os.path.join(scratch, "caller"), 5080, 4444,
                         '"Bench" <sip:5550000@127.0.0.1>;regint=0;audio_codecs=PCMU', caller_wav,
                         quit_after=call_s + 120)
        caller.command("dial", "sip:orvanto@127.0.0.1:5070")
        line.expect("ring 1")
        line.command("answer", "answer error=0")
        line.expect("connected", timeout=10)
        caller.expect("CALL_ESTABLISHED")

        # The gap: a list of alternating files, six changes of file.
        line.command("load " + ",".join([a, b] * 3 + [a]), "load 1")
        play_at, _ = line.command("play", "play 1")
        line.expect("done", timeout=15)
        time.sleep(1)  # a pause, so the next tone's onset cannot be taken for the end of this list

        # Key to silence: a long tone, a key after 1.5 s, the player stopped on the key.
        line.send("stoponkey 1")
        line.command("load " + long_tone, "load 1")
        tone_at, _ = line.command("play", "play 1")
        time.sleep(1.5)
        key_sent = caller.command("sndcode", "5")
        digit_at, _ = line.expect("digit 53", timeout=5)
        stopped_at, _ = line.expect("stopped", timeout=5)
        line.send("stoponkey 0")
        time.sleep(1)

        # CPU per minute of call: prompts looping for the rest of the call.
        line.send("loop 1")
        line.command("load %s,%s" % (a, b), "load 1")
        loop_at, _ = line.command("play", "play 1")
        c0, t0 = cpu(line), time.monotonic()
        time.sleep(call_s)
        busy = (cpu(line) - c0) / (time.monotonic() - t0)
        line.command("stop", "stopped")
        caller.command("hangup")
        line.expect("disconnected", timeout=10)
        line.command("quit", "bye")
        heard, rate, _ = read_wav(caller.heard_file())

        # Where the caller's recording starts on the monotonic clock: the first prompt's onset.
        onset = first_loud(heard)
        start_ms = play_at - onset * 1000 // rate
        at = lambda ms: max(0, (ms - start_ms) * rate // 1000)  # noqa: E731
        gaps = []
        for k in range(1, 7):
            boundary = at(play_at + 700 * k)
            runs_ = quiet_runs(heard, boundary - 800, boundary + 800)
            gaps.append(max(runs_) * 1000 / rate if runs_ else 0.0)
        # Where the looped list goes round (after b, a again) and between its files, over 5 rounds.
        loop_gaps = []
        for k in range(1, 11):
            boundary = at(loop_at + 700 * k)
            runs_ = quiet_runs(heard, boundary - 800, boundary + 800)
            loop_gaps.append(max(runs_) * 1000 / rate if runs_ else 0.0)
        # The long tone by its frequency: the first 10 ms frame of 800 Hz near its start, never the end
        # of a prompt before it.
        frame = rate // 100
        search = at(tone_at) - 800
        labels = frame_tones(heard[search:], rate, [600, 800, 1000], frame_ms=10)
        first_800 = labels.index(800)
        tone_start = first_loud(heard, search + max(0, first_800 - 1) * frame)
        tone_end = last_loud(heard, tone_start)
        heard_delay = (tone_end - tone_start) * 1000 / rate - (key_sent - tone_at)

        print("SIP line benchmark (one call from baresip on loopback, G.711 at 8 kHz)")
        print("  CPU while idle (line open):        %6.2f %% of one core (%.3f s per minute)" % (idle * 100, idle * 60))
        print("  CPU per minute of call (playing, program and SIP process): %6.3f s (%.2f %% of one core, over %d s)" % (busy * 60, busy * 100, call_s))
        print("  gap between play-list files heard: mean %.1f ms, max %.1f ms (%d changes)" %
              (statistics.mean(gaps), max(gaps), len(gaps)))
        print("  gap in a looped list heard:        mean %.1f ms, max %.1f ms (%d changes, %d of them going round)" %
              (statistics.mean(loop_gaps), max(loop_gaps), len(loop_gaps), len(loop_gaps) // 2))
        print("  key sent to player silent (heard): %6.0f ms" % heard_delay)
        print("    the caller's share, key sent to key event at the line: %5d ms "
              "(the softphone sends the key's end packet, then the event follows)" % (digit_at - key_sent))
        print("    the program's share, key event to silence heard:       %5.0f ms "
              "(%d ms to the stop, the rest is the call's audio path)" %
              (heard_delay - (digit_at - key_sent), stopped_at - digit_at))
        return 0
    finally:
        procs.close()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
